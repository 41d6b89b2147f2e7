// A sheet's tile on RGB pixels of any size: its cell (or, for a file not read, the dark cell that says
// why), the name under it and a failed file's mark, clipped to the pixels. The pages and the window
// draw their tiles through it, so that both look alike.
#pragma once

#include <cstdint>
#include <span>

#include "machine/frame.h"
#include "sheet/sheet_page.h"

namespace planeview {

// Fills the rectangle (x, y, w, h) of pixels (RGB rows of width pixels) with colour; what lies outside
// them is left.
void fill_pixels(std::span<std::uint8_t> pixels, int width, int x, int y, int w, int h, rgb colour);

// Draws tile's cell alone, or for a file not read the dark cell that says why, its top left corner at
// (x, y).
void draw_tile_cell(std::span<std::uint8_t> pixels, int width, int x, int y, const sheet_tile& tile);

// Draws tile with its cell's top left corner at (x, y): the lines under it as sheet_page places them.
void draw_tile(std::span<std::uint8_t> pixels, int width, int x, int y, const sheet_tile& tile);

// The words under the name of a file that failed: "ERR found" (short) or "not read"; none for none.
const char* mark_text(cell_mark mark);

} // namespace planeview
