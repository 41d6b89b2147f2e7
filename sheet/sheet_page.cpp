#include "sheet/sheet_page.h"

#include <algorithm>
#include <cstring>

#include "sheet/cell_text.h"

namespace planeview {

sheet_page::sheet_page() : pixels_(3 * std::size_t{width} * height) { clear(); }

void sheet_page::clear() { fill(0, 0, width, height, background); }

void sheet_page::fill(int x, int y, int w, int h, rgb colour)
{
    for (int row = y; row < y + h; ++row) {
        std::uint8_t* at = &pixels_[3 * (static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x))];
        for (int i = 0; i < w; ++i, at += 3) {
            at[0] = colour.r;
            at[1] = colour.g;
            at[2] = colour.b;
        }
    }
}

void sheet_page::place(int slot, const sheet_tile& tile)
{
    const int x = cell_x(slot);
    const int y = cell_y(slot);
    if (tile.cell) {
        for (int row = 0; row < cell_height; ++row)
            std::memcpy(&pixels_[3 * (static_cast<std::size_t>(y + row) * width + static_cast<std::size_t>(x))],
                        tile.cell + 3 * static_cast<std::size_t>(row) * cell_width, 3 * std::size_t{cell_width});
    } else {
        fill(x, y, cell_width, cell_height, not_read_fill);
        constexpr std::size_t most_lines = (cell_height - 2 * margin) / glyph_box_height;
        int line_y = y + margin;
        for (const std::string_view reason : wrap_words(tile.why, cell_text_columns, most_lines)) {
            write_text(pixels_, width, x + 1, line_y, reason, cell_text_columns, name_colour);
            line_y += glyph_box_height;
        }
    }
    write_text(pixels_, width, x, name_y(slot), tile.name, cell_text_columns, name_colour);
    if (tile.mark == cell_mark::short_file)
        write_text(pixels_, width, x, mark_y(slot), "ERR found", cell_text_columns, short_colour);
    else if (tile.mark == cell_mark::not_read)
        write_text(pixels_, width, x, mark_y(slot), "not read", cell_text_columns, not_read_colour);
}

} // namespace planeview
