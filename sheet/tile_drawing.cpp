/*
 * Draws a tile in two steps: the cell, then the text lines under it. A cell with pixels is copied
 * row by row; one without is filled dark and its reason wrapped and written over the fill.
 * Positions may be negative or past the edge, because each drawing step clips for itself against
 * the width given and the height found from the buffer's size. No state is kept, so the order of
 * tiles matters only where they overlap.
 */
#include "sheet/tile_drawing.h"

#include <algorithm>
#include <cstring>

#include "sheet/cell_text.h"

namespace planeview {

namespace {

// A last row that is not complete is not counted, so clipping to this height stays inside the
// buffer. The max avoids dividing by a zero width.
int height_of(std::span<const std::uint8_t> pixels, int width)
{
    return static_cast<int>(pixels.size() / 3 / static_cast<std::size_t>(std::max(width, 1)));
}

} // namespace

void fill_pixels(std::span<std::uint8_t> pixels, int width, int x, int y, int w, int h, rgb colour)
{
    const int left = std::max(x, 0);
    // The right and bottom edges are excluded, so an empty or negative w or h fills nothing.
    const int right = std::min(x + w, width);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + h, height_of(pixels, width));
    if (left >= right)
        return;  // wholly beside the picture: not even its rows' first pixels are there
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* at = &pixels[3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(left))];
        for (int i = left; i < right; ++i, at += 3) {
            at[0] = colour.r;
            at[1] = colour.g;
            at[2] = colour.b;
        }
    }
}

void draw_tile_cell(std::span<std::uint8_t> pixels, int width, int x, int y, const sheet_tile& tile)
{
    // The null cell, not the mark, decides between picture and reason. A cell given must hold
    // cell_pixels RGB pixels.
    if (tile.cell) {
        const int left = std::max(x, 0);
        const int right = std::min(x + cell_width, width);
        const int top = std::max(y, 0);
        const int bottom = std::min(y + cell_height, height_of(pixels, width));
        // left < right is needed: a negative difference cast to size_t would make the copy's
        // length enormous.
        for (int row = top; row < bottom && left < right; ++row)
            std::memcpy(&pixels[3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(left))],
                        tile.cell + 3 * (static_cast<std::size_t>(row - y) * cell_width +
                                         static_cast<std::size_t>(left - x)),
                        3 * static_cast<std::size_t>(right - left));
    } else {
        fill_pixels(pixels, width, x, y, cell_width, cell_height, sheet_page::not_read_fill);
        // (113 - 8) / 9 gives 11 lines, so the reason ends inside the cell; longer ones are cut.
        constexpr std::size_t most_lines = (cell_height - 2 * sheet_page::margin) / glyph_box_height;
        int line_y = y + sheet_page::margin;
        for (const std::string_view reason : wrap_words(tile.why, cell_text_columns, most_lines)) {
            // 26 characters take 156 of the cell's 160 pixels, which leaves room for the shift by
            // 1.
            write_text(pixels, width, x + 1, line_y, reason, cell_text_columns, sheet_page::name_colour);
            line_y += glyph_box_height;
        }
    }
}

void draw_tile(std::span<std::uint8_t> pixels, int width, int x, int y, const sheet_tile& tile)
{
    draw_tile_cell(pixels, width, x, y, tile);
    // Must agree with sheet_page's name_y and mark_y, which give the same lines by slot.
    const int name_y = y + cell_height + sheet_page::text_gap;
    write_text(pixels, width, x, name_y, tile.name, cell_text_columns, sheet_page::name_colour);
    if (tile.mark != cell_mark::none)
        write_text(pixels, width, x, name_y + glyph_box_height, mark_text(tile.mark), cell_text_columns,
                   tile.mark == cell_mark::short_file ? sheet_page::short_colour : sheet_page::not_read_colour);
}

const char* mark_text(cell_mark mark)
{
    switch (mark) {
    case cell_mark::short_file:
        return "ERR found";
    case cell_mark::not_read:
        return "not read";
    case cell_mark::none:
        break;
    }
    // Reached for none; the empty string lets a caller write the result without a null test.
    return "";
}

} // namespace planeview
