// rawtovis file1 file2: the raw image file1, written to file2 as a stream file; a photo as file1 is
// framed into the raw image that planeview draws for it first.
#include <algorithm>

#include "convert/conversion.h"
#include "rawtovis/photo_reading.h"
#include "stream/encoder.h"

namespace planeview {
namespace {

class rawtovis_codec final : public convert::block_codec {
public:
    // Room for the start markers, or for the end marker, or for encoding a block of this size.
    static constexpr std::size_t block = 4096;

    std::size_t min_output() const override { return stream::encoder::max_output(block); }
    std::size_t begin(std::span<std::uint8_t> out) override { return stream::encoder::begin(out); }
    step convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override
    {
        // As many whole samples as out has room for, with their row markers.
        const std::size_t fits = out.size() - out.size() / stream::row_samples - 1;  // max_output(fits) <= out.size()
        const std::size_t n = std::min(in.size(), fits);
        return {n, encoder_.encode(in.first(n), out)};
    }
    std::size_t finish(std::span<std::uint8_t> out) override { return stream::encoder::finish(out); }

private:
    stream::encoder encoder_;
};

} // namespace
} // namespace planeview

int main(int argc, char** argv)
{
    planeview::rawtovis_codec codec;
    const planeview::photo_reading photos;
    const planeview::convert::converter program = {
        .name = "rawtovis",
        .usage_rest = "  file1 file2\n\n",
        .usage_second = "\t converts raw binary file1 into Vistrel file 2 \n",
        .files_help = "Files:\n"
                      "  file1      the raw image to read, 256 samples a row; a name ending in .pgm\n"
                      "             is read as a binary graymap of width 256 and maxval 255; a PNG,\n"
                      "             JPEG or WebP photo (by its first bytes) is framed as planeview\n"
                      "             frames it, into 256 x 225 samples; - reads standard input\n"
                      "  file2      the stream file to write (created, or emptied); - writes\n"
                      "             standard output\n",
        .reads_pgm = true,  // file1 *.pgm: a graymap header, then the raw image
        .writes_pgm = false,
        .photos = &photos,
        .input_help = "  --input=auto|raw|pgm|png|jpeg|webp\n"
                      "             how file1 is read: auto (the default) as above; the others\n"
                      "             force one kind (raw: a raw image that starts like a photo)\n",
    };
    return static_cast<int>(planeview::convert::run_conversion(argc, argv, program, codec));
}
