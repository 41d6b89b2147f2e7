// PNG photos as the program reads them (libpng, then the framing into 256 x 225 samples), and as the web
// page frames the same pixels (its core's photo framer, fed the browser's RGBA rows). Input: a first
// byte that picks the part (its low bits mod 3) and the pixels' layout (its high bits), then the rest.
// - Any bytes (part 0): a whole framed picture, or nothing and a reason; never both.
// - A picture (part 1: a byte each for width and height, 1 to 64, then its pixels, repeated), written
//   as a PNG in gray, colour or colour with alpha: the PNG module hands the program those very pixels
//   (as RGB, or RGBA with alpha), and the page, fed them as RGBA rows in pieces, frames the samples the
//   program frames.
// - The same PNG damaged (part 2: then a byte for the place and one for the value of a changed byte,
//   a byte for where it is cut): a whole picture or a reason, as for any bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <png.h>

#include "fuzz/require.h"
#include "render/memory_input.h"
#include "render/photo_frame.h"
#include "process/host_module.h"
#include "render/photo_decoder.h"
#include "render/photo_input.h"
#include "web/core/web_core.h"

namespace {

using fuzzing::require;
using planeview::photo_layout;

std::vector<std::uint8_t> read_photo(std::span<const std::uint8_t> file, std::string& problem)
{
    planeview::memory_input input(file);
    std::vector<std::uint8_t> samples = planeview::read_photo(planeview::photo_format::png, input, problem);
    require(samples.empty() ? !problem.empty() : samples.size() == planeview::framed_samples && problem.empty(),
            "neither a whole framed picture nor a reason");
    return samples;
}

// The pixels the PNG module hands over, as they come.
class pixel_sink : public planeview::photo_sink {
public:
    bool begin(std::uint32_t width, std::uint32_t height, photo_layout layout, std::string&) override
    {
        width_ = width;
        height_ = height;
        require(layout == photo_layout::rgb8 || layout == photo_layout::rgba8, "the PNG module gave no colour layout");
        alpha_ = layout == photo_layout::rgba8;
        return true;
    }
    void add_row(std::span<const std::uint8_t> pixels) override { pixels_.insert(pixels_.end(), pixels.begin(), pixels.end()); }
    std::span<std::uint8_t> whole_photo(std::size_t bytes) override
    {
        whole_.resize(bytes);
        return whole_;
    }
    std::uint32_t width_ = 0, height_ = 0;
    bool alpha_ = false;
    std::vector<std::uint8_t> pixels_, whole_;
};

pixel_sink decoded_pixels(std::span<const std::uint8_t> file)
{
    std::string problem;
    static const planeview::photo_module module = planeview::module_of(planeview::photo_format::png);
    static const auto decode = reinterpret_cast<planeview::photo_decode_function>(
        planeview::process::host_module_entry(module.file, module.entry, problem));
    require(decode != nullptr, "no PNG module");
    planeview::memory_input input(file);
    pixel_sink sink;
    require(decode(input, sink, problem) == planeview::photo_decode_result::decoded, "a PNG written by libpng was not decoded");
    return sink;
}

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels, int width, int height, photo_layout layout)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = layout == photo_layout::gray8 ? PNG_FORMAT_GRAY
                   : layout == photo_layout::rgb8 ? PNG_FORMAT_RGB
                                                  : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    require(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) != 0, "no PNG size");
    std::vector<std::uint8_t> file(size);
    require(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr) != 0,
            "no PNG written");
    file.resize(size);
    return file;
}

// The pixels as red, green, blue and, with alpha, alpha (255 when the layout has none): as the browser
// gives them to the page, and as the PNG module gives them to the program.
std::vector<std::uint8_t> as_colour(const std::vector<std::uint8_t>& pixels, photo_layout layout, bool alpha)
{
    const std::size_t step = planeview::photo_pixel_bytes(layout);
    std::vector<std::uint8_t> colour;
    for (std::size_t at = 0; at < pixels.size(); at += step) {
        const std::uint8_t* p = &pixels[at];
        if (layout == photo_layout::gray8)
            colour.insert(colour.end(), {p[0], p[0], p[0]});
        else
            colour.insert(colour.end(), {p[0], p[1], p[2]});
        if (alpha)
            colour.push_back(layout == photo_layout::rgba8 ? p[3] : std::uint8_t{255});
    }
    return colour;
}

std::vector<std::uint8_t> page_samples(const std::vector<std::uint8_t>& rgba, int width, int height, int piece)
{
    const std::unique_ptr<pv_photo, void (*)(pv_photo*)> photo(pv_photo_create(width, height), pv_photo_destroy);
    require(photo != nullptr, "the page cannot frame a photo");
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(width);
    for (int y = 0; y < height; y += piece)
        pv_photo_add_rows(photo.get(), &rgba[static_cast<std::size_t>(y) * row_bytes], std::min(piece, height - y));
    const std::uint8_t* samples = pv_photo_samples(photo.get());
    return {samples, samples + pv_raw_image_size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const int part = (data[0] & 0x3f) % 3;
    constexpr photo_layout layouts[] = {photo_layout::gray8, photo_layout::rgb8, photo_layout::rgba8,
                                        photo_layout::rgba8};
    const photo_layout layout = layouts[data[0] >> 6];
    std::string problem;
    if (part == 0) {
        read_photo(rest, problem);
        return 0;
    }
    if (rest.size() < 2)
        return 0;
    const int width = 1 + rest[0] % 64;
    const int height = 1 + rest[1] % 64;
    rest = rest.subspan(2);
    std::span<const std::uint8_t> damage;
    if (part == 2) {
        if (rest.size() < 3)
            return 0;
        damage = rest.first(3);
        rest = rest.subspan(3);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                     planeview::photo_pixel_bytes(layout));
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = rest.empty() ? 0 : rest[k % rest.size()];
    std::vector<std::uint8_t> file = encode(pixels, width, height, layout);

    if (damage.empty()) {
        const pixel_sink decoded = decoded_pixels(file);
        require(decoded.width_ == static_cast<std::uint32_t>(width) && decoded.height_ == static_cast<std::uint32_t>(height),
                "the PNG's size is not the picture's");
        require(decoded.alpha_ == (layout == photo_layout::rgba8), "alpha where the picture has none, or none where it has");
        require(decoded.pixels_ == as_colour(pixels, layout, decoded.alpha_), "the PNG's pixels are not the picture's");
        const std::vector<std::uint8_t> samples = read_photo(file, problem);
        require(!samples.empty(), "a PNG written by libpng was not read");
        const int piece = 1 + (rest.empty() ? 0 : rest[0] % 8);
        require(page_samples(as_colour(pixels, layout, true), width, height, piece) == samples,
                "the page frames the photo otherwise than the program");
        return 0;
    }
    file[damage[0] * file.size() / 256] = damage[1];
    file.resize(std::max<std::size_t>(1, file.size() - damage[2] * file.size() / 512));
    read_photo(file, problem);
    return 0;
}
