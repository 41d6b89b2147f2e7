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
    int channels = 0;              // 1 gray, 3 RGB, as stored in the file
    int bit_depth = 0;
    std::vector<std::uint8_t> pixels;  // row by row, channels bytes a pixel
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

// A PNG file's bytes decoded; expand: a palette as RGB, 8 bits a channel, no alpha (gray stays gray).
// Throws std::runtime_error when they are no readable PNG.
image decode_png(std::string_view bytes, bool expand);

} // namespace planeview::testing_png
