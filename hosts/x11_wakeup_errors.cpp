/*
 * Filters Xlib's errors by the id last stored as the ending window: a failed send to it is
 * swallowed, and other errors go to the handler saved at installation.
 */
#include "hosts/x11_wakeup_errors.h"

#include <atomic>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace planeview {

namespace {

using error_handler = int (*)(Display*, XErrorEvent*);

error_handler previous_handler = nullptr;
std::atomic<unsigned long> ending_window{0};

int pass_late_wakeup(Display* display, XErrorEvent* error)
{
    const unsigned long ending = ending_window.load();
    if (error->error_code == BadWindow && error->request_code == X_SendEvent && ending != 0 &&
        error->resourceid == ending)
        return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

} // namespace

void install_x11_wakeup_error_handler()
{
    static const bool installed = [] {
        // Run once, as a second call would save this handler as its own predecessor and recurse
        // without end.
        previous_handler = XSetErrorHandler(pass_late_wakeup);
        return true;
    }();
    static_cast<void>(installed);
}

void x11_window_ending(unsigned long window) { ending_window.store(window); }

} // namespace planeview
