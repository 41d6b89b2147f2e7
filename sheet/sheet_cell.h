// A picture's cell on a contact sheet: the frame the screen showed, a quarter as wide and half as tall,
// each pixel the rounded mean of a 4 x 2 block of its colours (the last row of blocks, the frame's odd
// row 224, one row high). A block is as tall as wide on the screen, so the cell's pixels are square.
// The program's sheets and the web page's list of files draw their cells through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/frame.h"
#include "machine/pixels.h"

namespace planeview {

inline constexpr int cell_block_width = 4;
inline constexpr int cell_block_height = 2;
inline constexpr int cell_width = frame::width / cell_block_width;                                 // 160
inline constexpr int cell_height = (frame::height + cell_block_height - 1) / cell_block_height;  // 113
inline constexpr std::size_t cell_pixels = std::size_t{cell_width} * cell_height;

// Writes the cell of levels (a frame's, row by row, frame::width x frame::height) in colours as
// cell_pixels pixels of format, row by row, from out (bytes_per_pixel(format) x cell_pixels bytes).
// Each channel is the mean of the block's n pixels rounded half up: floor((2 x sum + n) / (2 x n)).
void draw_cell(std::span<const std::uint8_t> levels, palette colours, pixel_format format, std::uint8_t* out);

} // namespace planeview
