// What an SDL event means to the window display while it waits for a key.
#pragma once

#include <SDL.h>

namespace planeview {

struct window_reaction {
    enum kind_t { ignore, redraw, key } kind = ignore;
    int code = 0;  // the key's code, 0 to 255, when kind is key
    bool operator==(const window_reaction&) const = default;
};

// Every key press is a key: Return and keypad Enter give 13; a key whose symbol is an ASCII character
// gives it (with Ctrl, a letter gives its control code, as a terminal sends it); every other key gives
// 32. Closing the window or quitting gives 13. Modifier and lock keys alone, key repeats, key releases
// and mouse clicks are ignored. Exposure and size changes ask for a redraw.
window_reaction react_to_event(const SDL_Event& event);

} // namespace planeview
