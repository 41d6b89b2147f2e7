#include "hosts/display_table.h"

#include "hosts/none_display.h"
#ifdef PLANEVIEW_HAVE_TERMINAL
#include "hosts/terminal/terminal_display.h"
#endif
#ifdef PLANEVIEW_HAVE_WINDOW
#include "hosts/window_display.h"
#include "hosts/x11_probe.h"
#endif

// Optional host displays: each is compiled in with its library and announces itself with a definition.
//   PLANEVIEW_HAVE_TERMINAL: terminal_display.h
//   PLANEVIEW_HAVE_WINDOW:   window_display.h

namespace planeview {

namespace {

bool in_graphical_session(const host_facts& host)
{
    return !host.x11_display.empty() || !host.wayland_display.empty();
}

bool output_is_terminal(const host_facts& host) { return host.stdout_is_terminal; }

bool always(const host_facts&) { return true; }

#ifdef PLANEVIEW_HAVE_WINDOW
// How long an X server may take to answer before the window gives up on it: far beyond any live
// server's reply, short enough that auto's fallback is not a wait.
constexpr std::chrono::milliseconds x11_answer_limit{1000};

// SDL's video drivers for the graphical sessions the host has, so that no invisible offscreen driver is
// ever picked: X11 only when its server answers. Empty, with the reason in error, when there is none.
std::string window_drivers(const host_facts& host, std::string& error)
{
    std::string drivers;
    if (!host.x11_display.empty()) {
        if (probe_x11_server(host.x11_display, x11_answer_limit) == x11_answer::silent)
            error = "the X server of DISPLAY=" + host.x11_display + " does not answer";
        else
            drivers = "x11";
    }
    if (!host.wayland_display.empty())
        drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty() && error.empty())
        error = "no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)";
    return drivers;
}

std::unique_ptr<display> open_window(const display_options& options, const host_facts& host,
                                     std::string& error)
{
    std::string reason;
    const std::string drivers = window_drivers(host, reason);
    if (drivers.empty()) {
        error = "cannot open a window: " + reason;
        return nullptr;
    }
    std::unique_ptr<display> window = window_display::open(options.colours, drivers, error);
    if (!window)
        error = "cannot open a window: " + error;
    return window;
}
#endif

#ifdef PLANEVIEW_HAVE_TERMINAL
std::optional<terminal_graphics> forced_graphics(graphics_choice choice)
{
    switch (choice) {
    case graphics_choice::kitty: return terminal_graphics::kitty;
    case graphics_choice::sixels: return terminal_graphics::sixels;
    case graphics_choice::iterm2: return terminal_graphics::iterm2;
    case graphics_choice::symbols: return terminal_graphics::symbols;
    case graphics_choice::automatic: break;
    }
    return std::nullopt;
}

std::unique_ptr<display> open_terminal(const display_options& options, const host_facts&, std::string& error)
{
    return terminal_display::open(options.colours, forced_graphics(options.graphics), error);
}
#endif

std::unique_ptr<display> open_none(const display_options&, const host_facts& host, std::string&)
{
    return std::make_unique<none_display>(host.stdin_is_terminal);
}

#ifdef PLANEVIEW_HAVE_WINDOW
constexpr bool window_built = true;
const display_opener window_opener = open_window;
#else
constexpr bool window_built = false;
const display_opener window_opener;
#endif

#ifdef PLANEVIEW_HAVE_TERMINAL
constexpr bool terminal_built = true;
const display_opener terminal_opener = open_terminal;
#else
constexpr bool terminal_built = false;
const display_opener terminal_opener;
#endif

} // namespace

std::span<const display_entry> display_table()
{
    static const display_entry rows[] = {
        {"window", display_kind::window, window_built,
         "a window (when DISPLAY or WAYLAND_DISPLAY is set)", in_graphical_session, window_opener},
        {"terminal", display_kind::terminal, terminal_built,
         "the terminal (when standard output is one)", output_is_terminal, terminal_opener},
        {"none", display_kind::none, true,
         "nothing; keys from standard input, whose end\ncounts as the space bar", always, open_none},
    };
    return rows;
}

const display_entry* find_display(std::string_view name)
{
    for (const display_entry& row : display_table())
        if (name == row.name)
            return &row;
    return nullptr;
}

std::string display_names(std::string_view separator, std::string_view last)
{
    std::string names(automatic_name);
    const std::span<const display_entry> rows = display_table();
    for (std::size_t i = 0; i < rows.size(); ++i)
        names.append(i + 1 == rows.size() ? last : separator).append(rows[i].name);
    return names;
}

} // namespace planeview
