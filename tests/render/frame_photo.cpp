// Frames a photo's pixels (8 bits a channel, no header, as ImageMagick writes gray:, rgb: or rgba:)
// into the 57,600 samples of a raw image, by the render core's framing:
//   frame_photo WIDTH HEIGHT gray|gray-alpha|rgb|rgba PIXELS RAW
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/photo_frame.h"

// Turns the five arguments into a framed raw file in one straight pass: size and layout are read
// first, the photo's bytes are loaded whole and counted against them, and only then are they
// framed and written. Arguments that cannot be used end with status 2, trouble with either file
// with status 1.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: frame_photo WIDTH HEIGHT gray|gray-alpha|rgb|rgba PIXELS RAW\n");
        return 2;
    }
    const unsigned long width = std::strtoul(argv[1], nullptr, 10);
    const unsigned long height = std::strtoul(argv[2], nullptr, 10);
    const std::string map = argv[3];
    const planeview::photo_layout layout = map == "gray"         ? planeview::photo_layout::gray8
                                           : map == "gray-alpha" ? planeview::photo_layout::gray_alpha8
                                           : map == "rgb"        ? planeview::photo_layout::rgb8
                                                                 : planeview::photo_layout::rgba8;
    // The sides are also compared at full width, since the casts keep only 32 bits: where unsigned
    // long has 64, 4294967297 would pass to fits as 1.
    if (!planeview::photo_framer::fits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)) ||
        width > planeview::photo_framer::most_side || height > planeview::photo_framer::most_side) {
        std::fprintf(stderr, "frame_photo: %s x %s is no photo size\n", argv[1], argv[2]);
        return 2;
    }
    std::ifstream in(argv[4], std::ios::binary);
    // A file that cannot be opened gives no bytes, so the size check below reports it as holding
    // 0.
    const std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pixels.size() != width * height * planeview::photo_pixel_bytes(layout)) {
        std::fprintf(stderr, "frame_photo: %s holds %zu bytes, not %lu x %lu pixels\n", argv[4], pixels.size(), width, height);
        return 1;
    }
    const auto samples = planeview::frame_photo(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                                layout, pixels);
    std::ofstream out(argv[5], std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    // Closing flushes the last buffered bytes, so a failed write shows in the stream's state
    // before it is tested.
    out.close();
    if (!out) {
        std::fprintf(stderr, "frame_photo: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
