#include "sheet/sheet_page.h"

#include <algorithm>
#include <cstring>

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

void sheet_page::write(int x, int y, std::string_view text, std::size_t columns, rgb colour)
{
    const std::size_t shown = std::min(text.size(), columns);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& glyph = glyph_of(text[i]);
        const int left = x + static_cast<int>(i) * glyph_box_width;
        for (int column = 0; column < glyph_width; ++column)
            for (int row = 0; row < glyph_height; ++row)
                if (glyph[static_cast<std::size_t>(column)] >> row & 1)
                    fill(left + column, y + 1 + row, 1, 1, colour);
    }
}

void sheet_page::write_wrapped(int x, int y, std::string_view text, rgb colour)
{
    constexpr int most_lines = (cell_height - 2 * margin) / glyph_box_height;
    for (int line = 0; line < most_lines && !text.empty(); ++line) {
        std::size_t take = std::min(text.size(), cell_text_columns);
        // Broken after the last space that fits, unless the word is longer than a line.
        if (take < text.size()) {
            const std::size_t space = text.substr(0, take + 1).rfind(' ');
            if (space != std::string_view::npos && space > 0)
                take = space;
        }
        write(x, y + line * glyph_box_height, text.substr(0, take), cell_text_columns, colour);
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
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
        write_wrapped(x + 1, y + margin, tile.why, name_colour);
    }
    write(x, name_y(slot), tile.name, cell_text_columns, name_colour);
    if (tile.mark == cell_mark::short_file)
        write(x, mark_y(slot), "ERR found", cell_text_columns, short_colour);
    else if (tile.mark == cell_mark::not_read)
        write(x, mark_y(slot), "not read", cell_text_columns, not_read_colour);
}

} // namespace planeview
