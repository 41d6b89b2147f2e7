// A display's contact sheet: rows of cells as many across as it shows, each file's name under its
// cell, a page at a time with a key in between. The terminal has one; the window and none have none.
#pragma once

#include <span>

#include "sheet/sheet_page.h"

namespace planeview {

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
