#include "display_factory.h"

#include <cstdlib>

#include <unistd.h>

#include "none_display.h"
#ifdef PLANEVIEW_HAVE_TERMINAL
#include "terminal_display.h"
#endif
#ifdef PLANEVIEW_HAVE_WINDOW
#include "window_display.h"
#endif

// Optional host displays: each is compiled in with its library and announces itself with a definition.
//   PLANEVIEW_HAVE_TERMINAL: terminal_display.h
//   PLANEVIEW_HAVE_WINDOW:   window_display.h

namespace planeview {

namespace {

constexpr bool have_terminal =
#ifdef PLANEVIEW_HAVE_TERMINAL
    true;
#else
    false;
#endif

constexpr bool have_window =
#ifdef PLANEVIEW_HAVE_WINDOW
    true;
#else
    false;
#endif

bool variable_set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's video drivers for the graphical sessions the environment shows; empty when there is none.
std::string window_drivers()
{
    std::string drivers = variable_set("DISPLAY") ? "x11" : "";
    if (variable_set("WAYLAND_DISPLAY"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

std::unique_ptr<display> make_window([[maybe_unused]] palette colours, std::string& error)
{
#ifdef PLANEVIEW_HAVE_WINDOW
    const std::string drivers = window_drivers();
    if (drivers.empty()) {
        error = "cannot open a window: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    std::unique_ptr<display> window = window_display::open(colours, drivers, error);
    if (!window)
        error = "cannot open a window: " + error;
    return window;
#else
    error = "this build has no window display support";
    return nullptr;
#endif
}

std::unique_ptr<display> make_terminal([[maybe_unused]] palette colours, std::string& error)
{
#ifdef PLANEVIEW_HAVE_TERMINAL
    return terminal_display::open(colours, error);
#else
    error = "this build has no terminal display support";
    return nullptr;
#endif
}

// A window when a graphical session is there and the window opens, else the terminal when standard
// output is one, else nothing shown; failures on the way fall through quietly.
std::unique_ptr<display> make_automatic(palette colours)
{
    std::string ignored;
    std::unique_ptr<display> chosen;
    if (have_window && !window_drivers().empty())
        chosen = make_window(colours, ignored);
    if (!chosen && have_terminal && isatty(STDOUT_FILENO))
        chosen = make_terminal(colours, ignored);
    if (!chosen)
        chosen = std::make_unique<none_display>(isatty(STDIN_FILENO) != 0);
    return chosen;
}

} // namespace

std::unique_ptr<display> make_display(const display_options& options, std::string& error)
{
    switch (options.kind) {
    case display_kind::automatic:
        return make_automatic(options.colours);
    case display_kind::terminal:
        return make_terminal(options.colours, error);
    case display_kind::window:
        return make_window(options.colours, error);
    case display_kind::none:
        break;
    }
    return std::make_unique<none_display>(isatty(STDIN_FILENO) != 0);
}

} // namespace planeview
