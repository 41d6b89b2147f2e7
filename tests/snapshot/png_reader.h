// Reads a PNG file back for tests, with libpng's own decoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace planeview::testing_png {

struct image {
    int width = 0;
    int height = 0;
    int colour_type = 0;  // the file's: 0 gray, 2 RGB, 3 palette, ...
    int bit_depth = 0;    // the file's bits a sample (or an index)
    // Of pixels: 1 for a gray file or a palette of grays only (as ImageMagick reads it), else 3.
    int channels = 0;
    std::vector<std::uint8_t> pixels;   // as shown: row by row, channels bytes of 8 bits a pixel
    std::vector<std::uint8_t> indices;  // a palette file's: each pixel's index, a byte each
    // The pHYs chunk: pixels per unit across and down, and the unit (0: none, an aspect ratio only).
    bool has_phys = false;
    std::uint32_t phys_x = 0;
    std::uint32_t phys_y = 0;
    int phys_unit = 0;

    const std::uint8_t* at(int x, int y) const
    {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

// Throws std::runtime_error when the file is no readable PNG.
image read_png(const std::string& path);

// A PNG file's bytes decoded: 8 bits a channel, no alpha, a palette's indices turned into its colours
// (and kept in indices). Throws std::runtime_error when they are no readable PNG.
image decode_png(std::string_view bytes);

} // namespace planeview::testing_png
