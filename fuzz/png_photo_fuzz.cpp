// PNG photos as the program reads them (libpng, then the framing into 256 x 225 samples), and as the web
// page frames the same pixels (its core's photo framer, fed the browser's RGBA rows). Input: a first
// byte that picks the part (its low bits mod 3) and the pixels' layout (its high bits), then the rest.
// - Any bytes (part 0): a whole framed picture, or nothing and a reason; never both.
// - A picture (part 1: a byte each for width and height, 1 to 64, then its pixels, repeated), written
//   as a PNG in gray, colour or colour with alpha: the program reads back the framing of those very
//   pixels, and the page, fed them as RGBA rows in pieces, frames the same samples.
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

// The pixels as the browser gives them to the page: red, green, blue, alpha.
std::vector<std::uint8_t> as_rgba(const std::vector<std::uint8_t>& pixels, photo_layout layout)
{
    const std::size_t step = planeview::photo_pixel_bytes(layout);
    std::vector<std::uint8_t> rgba;
    for (std::size_t at = 0; at < pixels.size(); at += step) {
        const std::uint8_t* p = &pixels[at];
        if (layout == photo_layout::gray8)
            rgba.insert(rgba.end(), {p[0], p[0], p[0], 255});
        else
            rgba.insert(rgba.end(), {p[0], p[1], p[2], layout == photo_layout::rgba8 ? p[3] : std::uint8_t{255}});
    }
    return rgba;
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
        const std::vector<std::uint8_t> samples = read_photo(file, problem);
        require(!samples.empty(), "a PNG written by libpng was not read");
        const auto framed = planeview::frame_photo(static_cast<std::uint32_t>(width),
                                                   static_cast<std::uint32_t>(height), layout, pixels);
        require(std::equal(samples.begin(), samples.end(), framed.begin()),
                "the PNG read is not the framing of its pixels");
        const int piece = 1 + (rest.empty() ? 0 : rest[0] % 8);
        require(page_samples(as_rgba(pixels, layout), width, height, piece) == samples,
                "the page frames the photo otherwise than the program");
        return 0;
    }
    file[damage[0] * file.size() / 256] = damage[1];
    file.resize(std::max<std::size_t>(1, file.size() - damage[2] * file.size() / 512));
    read_photo(file, problem);
    return 0;
}
