/*
 * Turns two Xlib callbacks into messages for one lost function. The window's id and that function
 * are atomics the handlers read at each call, so both can change after installation. Once the
 * message is given, or when none applies, control passes to the handler saved before.
 */
#include "hosts/x11_window_lost.h"

#include <atomic>
#include <string>

#include <X11/Xlib.h>

namespace planeview {

namespace {

using error_handler = int (*)(Display*, XErrorEvent*);
using io_error_handler = int (*)(Display*);

error_handler previous_handler = nullptr;
io_error_handler previous_io_handler = nullptr;
std::atomic<display_lost_function> lost_function{nullptr};
std::atomic<unsigned long> window_in_use{0};

std::string display_name(Display* display)
{
    const char* const name = DisplayString(display);
    // A std::string must not be built from a null pointer.
    return name ? name : "";
}

int say_window_destroyed(Display* display, XErrorEvent* error)
{
    const display_lost_function lost = lost_function.load();
    const unsigned long window = window_in_use.load();
    // A request that takes a drawable reports a missing window as BadDrawable, others as
    // BadWindow. With 0 stored, no error counts as a lost window.
    if (lost && window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        lost("the window on DISPLAY=" + display_name(display) + " was destroyed by another program");
    return previous_handler ? previous_handler(display, error) : 0;
}

int say_server_gone(Display* display)
{
    if (const display_lost_function lost = lost_function.load())
        lost("the X server of DISPLAY=" + display_name(display) + " went away");
    return previous_io_handler ? previous_io_handler(display) : 0;  // Xlib exits when this returns
}

} // namespace

void install_x11_window_lost_handlers(display_lost_function lost)
{
    // Stored on every call and before the handlers go in, so they find it from their first error
    // on.
    lost_function.store(lost);
    static const bool installed = [] {
        previous_handler = XSetErrorHandler(say_window_destroyed);
        previous_io_handler = XSetIOErrorHandler(say_server_gone);
        return true;
    }();
    static_cast<void>(installed);
}

void x11_window_in_use(unsigned long window) { window_in_use.store(window); }

} // namespace planeview
