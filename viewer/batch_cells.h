// A batch that draws a sheet: each picture's cell, handed on in the order of the names instead of a
// snapshot. The workers draw the cells; what takes them lays them out and writes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/frame.h"
#include "sheet/sheet_page.h"

namespace planeview {

struct batch_cell {
    cell_mark mark = cell_mark::not_read;  // none for a whole picture
    std::string_view problem;              // not read: why
    std::span<const std::uint8_t> pixels;  // the cell (sheet/sheet_cell.h), RGB; empty when not read

    // The cell as a sheet's tile under name.
    sheet_tile tile_named(std::string_view name) const
    {
        return {pixels.empty() ? nullptr : pixels.data(), name, mark, problem};
    }
};

class batch_cell_sink {
public:
    virtual ~batch_cell_sink() = default;
    // The palette the cells are drawn in.
    virtual palette colours() const = 0;
    // Takes the cell of name, the next in order; false when writing what it holds failed (said already).
    virtual bool add(const char* name, const batch_cell& cell) = 0;
    // After the last cell: writes what is left; false when that failed (said already).
    virtual bool finish() = 0;
    // What was written where, for the end of the summary line.
    virtual std::string written() const = 0;
    // Before each cell: whether the sheet takes another (one on the terminal may first ask for its next
    // page); false: the run takes no more files, and the summary counts those taken.
    virtual bool takes_next() { return !stopped(); }
    // The sheet was ended before its last cell (the user asked): the run takes no more files.
    virtual bool stopped() const { return false; }
    // The cells are shown on the terminal: no progress line, and the messages wait for finish().
    virtual bool on_screen() const { return false; }
    // The sink has events of its own to serve while the run waits for the next cell (a window that
    // stays responsive): the run then waits through serve_events() instead of sleeping.
    virtual bool serves_events() const { return false; }
    // Waits for an event of the sink's own or for cell_ready(), and serves what came.
    virtual void serve_events() {}
    // From a worker, once it has left a picture's outcome: ends a wait in serve_events().
    virtual void cell_ready() {}
};

} // namespace planeview
