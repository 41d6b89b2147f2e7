// Text in the sheet's built-in font on RGB pixels, and the word wrap of a reason into a cell's lines:
// the pages and the terminal's rows of cells write through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/frame.h"

namespace planeview {

// text from (x, y) (the top of its glyph boxes) on pixels, RGB rows of width pixels, at most columns
// characters; pixels outside are not touched.
void write_text(std::span<std::uint8_t> pixels, int width, int x, int y, std::string_view text, std::size_t columns,
                rgb colour);

// text broken after the last space that fits in columns (a longer word cut), at most lines of it.
std::vector<std::string_view> wrap_words(std::string_view text, std::size_t columns, std::size_t lines);

} // namespace planeview
