/*
 * Keeps one page's pixels, allocated once and painted over.
 */
#include "sheet/sheet_page.h"

#include "sheet/tile_drawing.h"

namespace planeview {

sheet_page::sheet_page() : pixels_(3 * std::size_t{width} * height) { clear(); }

void sheet_page::clear() { fill_pixels(pixels_, width, 0, 0, width, height, background); }

// Text leaves the pixels between its strokes, so clear before using a slot again.
void sheet_page::place(int slot, const sheet_tile& tile)
{
    draw_tile(pixels_, width, cell_x(slot), cell_y(slot), tile);
}

} // namespace planeview
