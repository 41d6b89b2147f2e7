// One page of a contact sheet: tiles of 6 columns and 5 rows, each a picture's cell with its name on
// a line under it and, for a file that failed, a mark on the line below that. Every page has the same
// size, the last one's empty tiles left as background, so that pages look alike side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/cell_font.h"
#include "sheet/sheet_cell.h"

namespace planeview {

// The characters of a line under a cell: 26.
inline constexpr std::size_t cell_text_columns = cell_width / glyph_box_width;

enum class cell_mark {
    none,       // the whole picture
    short_file, // drawn as far as its rows go: "ERR found"
    not_read,   // no picture: its cell says why
};

struct sheet_tile {
    const std::uint8_t* cell = nullptr;  // the cell's pixels, RGB (draw_cell's rgb8); null when not read
    std::string_view name;               // ASCII; characters past cell_text_columns are not drawn
    cell_mark mark = cell_mark::none;
    std::string_view why;                // not read: the reason, written into the cell, word-wrapped
};

// A tile that keeps its own pixels and text: a row or a page held to be drawn again, the cells a
// window keeps.
struct held_tile {
    std::vector<std::uint8_t> pixels;  // empty when not read
    std::string name;
    cell_mark mark = cell_mark::none;
    std::string why;

    static held_tile of(const sheet_tile& tile)
    {
        std::vector<std::uint8_t> pixels;
        if (tile.cell)
            pixels.assign(tile.cell, tile.cell + 3 * cell_pixels);
        return {std::move(pixels), std::string(tile.name), tile.mark, std::string(tile.why)};
    }
    sheet_tile view() const { return {pixels.empty() ? nullptr : pixels.data(), name, mark, why}; }
};

class sheet_page {
public:
    static constexpr int columns = 6;
    static constexpr int rows = 5;
    static constexpr int tiles = columns * rows;
    static constexpr int margin = 4;          // around the page and around each cell
    static constexpr int text_gap = 3;        // between a cell and its name
    static constexpr int tile_width = cell_width + 2 * margin;
    static constexpr int tile_height = margin + cell_height + text_gap + 2 * glyph_box_height + margin;
    static constexpr int width = 2 * margin + columns * tile_width;  // 1016
    static constexpr int height = 2 * margin + rows * tile_height;   // 718

    static constexpr rgb background{40, 40, 40};
    static constexpr rgb name_colour{224, 224, 224};
    static constexpr rgb short_colour{255, 192, 64};
    static constexpr rgb not_read_colour{255, 96, 96};
    static constexpr rgb not_read_fill{80, 24, 24};

    // The top-left corner of slot's cell (0 to tiles - 1, row by row), and of its name's line.
    static int cell_x(int slot) { return margin + (slot % columns) * tile_width + margin; }
    static int cell_y(int slot) { return margin + (slot / columns) * tile_height + margin; }
    static int name_y(int slot) { return cell_y(slot) + cell_height + text_gap; }
    static int mark_y(int slot) { return name_y(slot) + glyph_box_height; }

    sheet_page();
    // Every tile background again.
    void clear();
    void place(int slot, const sheet_tile& tile);
    // width x height pixels, RGB, row by row.
    std::span<const std::uint8_t> pixels() const { return pixels_; }

private:
    std::vector<std::uint8_t> pixels_;
};

} // namespace planeview
