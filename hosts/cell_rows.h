// A display's contact sheet: rows of cells as many across as it shows, each file's name under its
// cell, a page at a time with a key in between. The terminal has one; the window and none have none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sheet/sheet_cell.h"
#include "sheet/sheet_page.h"

namespace planeview {

// A tile that keeps its own pixels and text, for a row or a page held to be drawn (again).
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

class cell_rows {
public:
    virtual ~cell_rows() = default;
    // Cells a row takes; at least 1.
    virtual int across() = 0;
    // Characters of a name under a cell.
    virtual int name_columns() = 0;
    // Before a row's first tile is taken: asks for the next page when the page has no room for another
    // row, so that the files of a row never shown are never taken; false when that key was carriage
    // return (the sheet ends).
    virtual bool room_for_row() { return true; }
    // Draws one row of tiles (at most across()) below the rows of the page so far, or on a new page
    // after the key when the page has no room: false when that key was carriage return (the sheet ends).
    virtual bool add_row(std::span<const sheet_tile> tiles) = 0;
    // After the last row: waits for a key, so that the last page is seen.
    virtual void end() = 0;
};

} // namespace planeview
