// A display's contact sheet that keeps every cell and is browsed: the cells laid out as they come, a
// selection moved over them, and a selected cell opened as the picture itself and closed again. The
// window has one; the terminal shows its sheet in rows instead (hosts/cell_rows.h).
#pragma once

#include <cstddef>
#include <string>

#include "machine/frame.h"
#include "sheet/sheet_page.h"

namespace planeview {

// How a board gets the picture of a cell it opens: its file read again and drawn as the viewer draws it.
class cell_opener {
public:
    virtual ~cell_opener() = default;
    // Draws the picture of the index-th cell into picture; false, with the reason in why, when its file
    // gives no picture now (removed or changed since its cell was drawn).
    virtual bool open(std::size_t index, frame& picture, std::string& why) = 0;
    // Its file's name, as the viewer names a picture it shows.
    virtual std::string name(std::size_t index) const = 0;
};

class cell_board {
public:
    virtual ~cell_board() = default;
    // Before the first cell: shows the empty sheet; opener reads the pictures of the cells opened.
    virtual void begin(cell_opener& opener) = 0;
    // Lays out the next cell (its pixels, name and reason copied) and serves the events that are
    // waiting, without waiting for more: false once the user has ended the sheet.
    virtual bool add(const sheet_tile& tile) = 0;
    // Waits for an event of the display, or for wake(), and serves what came: false once the user
    // has ended the sheet.
    virtual bool serve() = 0;
    // From any thread: ends a wait in serve() (the next cell is ready).
    virtual void wake() = 0;
    // After the last cell: serves the events until the user ends the sheet.
    virtual void end() = 0;
};

} // namespace planeview
