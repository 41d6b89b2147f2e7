// The window's end that comes from outside: the X server ends, or kills the program's connection
// (xdotool windowkill), and Xlib's handler of lost connections would print its own line and exit; or
// another program destroys the window, and the next request on it fails with BadWindow, which Xlib's
// handler of errors prints and exits on. These handlers say it as the program's own message instead, by
// the display's lost function, which ends the program. Other errors go on to the handler that was
// there before.
#pragma once

#include "hosts/display_table.h"

namespace planeview {

// Puts both handlers in place, once a process; before SDL_Init, whose own handler of errors hands every
// error on to the one it found. lost: as the latest call gives it; nullptr leaves Xlib's own ending.
void install_x11_window_lost_handlers(display_lost_function lost);

// The program's X window, now shown; 0 once it is to be destroyed by the program itself.
void x11_window_in_use(unsigned long window);

} // namespace planeview
