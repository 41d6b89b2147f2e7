// Writes PNG files for tests with libpng's own encoder, in any of its layouts (bit depth, palette,
// transparency, gamma, interlacing), a row at a time so that a large photo costs a row.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace planeview::testing_png {

// How the file stores its pixels.
struct layout {
    int colour_type = 2;  // PNG_COLOR_TYPE_*: 0 gray, 2 RGB, 3 palette, 4 gray and alpha, 6 RGB and alpha
    int bit_depth = 8;
    bool interlaced = false;               // Adam7
    double gamma = 0;                      // the gAMA chunk's file gamma; none when 0
    std::vector<std::uint8_t> palette{};   // PLTE: red, green, blue of each entry
    std::vector<std::uint8_t> alphas{};    // tRNS of a palette: each entry's alpha
    std::vector<std::uint16_t> clear{};    // tRNS of gray (one value) or RGB (three): the transparent colour
};

// The stored bytes of row y (packed as the layout stores them, 16-bit samples most significant first).
using row_filler = std::function<void(std::uint32_t y, std::span<std::uint8_t> row)>;

// The file's bytes; throws std::runtime_error when libpng refuses the layout.
std::string write_png(std::uint32_t width, std::uint32_t height, const layout& how, const row_filler& fill);

} // namespace planeview::testing_png
