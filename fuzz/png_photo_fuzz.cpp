// PNG photos as the program reads them (libpng, then the framing into 256 x 225 samples). Input: a
// first byte that picks the part (its low seven bits mod 3) and the colour (its high bit), then the rest.
// - Any bytes (part 0): a whole framed picture, or nothing and a reason; never both.
// - A gray picture (part 1: a byte each for width and height, 1 to 64, then its samples, repeated),
//   written as a PNG in gray or in colour: read back, it is the framing of those very samples.
// - The same PNG damaged (part 2: then a byte for the place and one for the value of a changed byte,
//   a byte for where it is cut): a whole picture or a reason, as for any bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <png.h>

#include "fuzz/require.h"
#include "render/memory_input.h"
#include "render/photo_frame.h"
#include "render/png_photo.h"

namespace {

using fuzzing::require;

constexpr std::size_t framed_size = std::size_t{planeview::photo_frame_width} * planeview::photo_frame_height;

std::vector<std::uint8_t> read_photo(std::span<const std::uint8_t> file, std::string& problem)
{
    planeview::memory_input input(file);
    std::vector<std::uint8_t> samples = planeview::read_png_photo(input, problem);
    require(samples.empty() ? !problem.empty() : samples.size() == framed_size && problem.empty(),
            "neither a whole framed picture nor a reason");
    return samples;
}

// The gray picture as a PNG, gray or red-green-blue with the three equal.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& gray, int width, int height, bool colour)
{
    std::vector<std::uint8_t> pixels;
    for (const std::uint8_t v : gray)
        pixels.insert(pixels.end(), colour ? 3 : 1, v);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    require(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) != 0, "no PNG size");
    std::vector<std::uint8_t> file(size);
    require(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr) != 0,
            "no PNG written");
    file.resize(size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const int part = (data[0] & 0x7f) % 3;
    const bool colour = (data[0] & 0x80) != 0;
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
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t k = 0; k < gray.size(); ++k)
        gray[k] = rest.empty() ? 0 : rest[k % rest.size()];
    std::vector<std::uint8_t> file = encode(gray, width, height, colour);

    if (damage.empty()) {
        const std::vector<std::uint8_t> samples = read_photo(file, problem);
        require(!samples.empty(), "a PNG written by libpng was not read");
        require(samples == planeview::frame_photo(gray.data(), width, height),
                "the PNG read is not the framing of its pixels");
        return 0;
    }
    file[damage[0] * file.size() / 256] = damage[1];
    file.resize(std::max<std::size_t>(1, file.size() - damage[2] * file.size() / 512));
    read_photo(file, problem);
    return 0;
}
