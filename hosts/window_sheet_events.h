// What an SDL event means to the window's contact sheet, on the sheet and on a picture opened from it.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "sheet/sheet_grid.h"

namespace planeview {

struct sheet_action {
    enum kind_t {
        ignore,
        redraw,  // exposed or resized
        move,    // step: arrows, Page Up/Down, Home/End
        enter,   // Return or keypad Enter: opens the selected cell, or closes the picture
        back,    // Escape: closes the picture
        quit,    // q, Q, closing the window: ends the sheet
        click,   // the left button pressed at (x, y) of the window, clicks: 2 for a double click
        wheel,   // scroll by pixels (positive: down)
        wake,    // the next cell is ready
    } kind = ignore;
    grid_move step = grid_move::left;
    int x = 0, y = 0, clicks = 0;
    int pixels = 0;
    bool operator==(const sheet_action&) const = default;
};

// wake_type: the event type that wakes the sheet for a cell. The repeats of a held key move the
// selection on and do nothing else; key releases, other buttons and other keys are ignored.
sheet_action sheet_action_of(const SDL_Event& event, std::uint32_t wake_type);

} // namespace planeview
