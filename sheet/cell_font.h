// The sheet's built-in font: printable ASCII in glyphs of 5 x 7 pixels, each in a box of 6 x 9 (a
// column and two rows between), so that a 160-pixel cell takes 26 characters under it.
#pragma once

#include <array>
#include <cstdint>

namespace planeview {

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;
inline constexpr int glyph_box_width = 6;
inline constexpr int glyph_box_height = 9;

// The glyph of c, column by column from the left, bit 0 the top row. A character outside printable
// ASCII (0x20 to 0x7e) has the glyph of '?'.
const std::array<std::uint8_t, glyph_width>& glyph_of(char c);

} // namespace planeview
