// SDL wakes its own wait for events (SDL_WaitEvent) by a ClientMessage sent to the window over a second
// connection to the X server. The server keeps order only within one connection, so it may destroy the
// window (asked for on the first) before it takes that event, and answer BadWindow on the second; SDL
// reads that answer when SDL_Quit closes the connection, and Xlib's default handler then prints it and
// exits with 1, after a run that went right. This handler of Xlib's errors lets exactly that error pass:
// BadWindow on X_SendEvent to the window being destroyed or gone. Every other error goes on to the
// handler that was there before it.
#pragma once

namespace planeview {

// Puts the handler in place, once a process; before SDL_Init, whose own handler hands every error on
// to the one it found.
void install_x11_wakeup_error_handler();

// The X window about to be destroyed: from now on, a wake-up sent to it may come too late.
void x11_window_ending(unsigned long window);

} // namespace planeview
