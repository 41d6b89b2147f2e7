// The window's row of the table of displays.
#include <chrono>

#include "hosts/display_table.h"
#include "hosts/window_module.h"
#include "hosts/x11_probe.h"
#include "process/host_module.h"
#include "process/unique_fd.h"

namespace planeview {

namespace {

bool in_graphical_session(const host_facts& host)
{
    return !host.value_of("DISPLAY").empty() || !host.value_of("WAYLAND_DISPLAY").empty();
}

// How long a display server may take to answer before the window gives up on it: far beyond any live
// server's reply, short enough that auto's fallback is not a wait.
constexpr std::chrono::milliseconds server_answer_limit{1000};

// SDL's video drivers for the graphical sessions the host has, so that no invisible offscreen driver is
// ever picked: X11 or Wayland only when its server answers. Empty, with the reason in error, when there
// is none. The X server's answering connection is left in x11_kept.
std::string window_drivers(const host_facts& host, process::unique_fd& x11_kept, std::string& error)
{
    std::string drivers;
    const std::string x11_display = host.value_of("DISPLAY");
    if (!x11_display.empty()) {
        if (probe_x11_server(x11_display, server_answer_limit, &x11_kept) == x11_answer::silent)
            error = "the X server of DISPLAY=" + x11_display + " does not answer";
        else
            drivers = "x11";
    }
    const std::string wayland_display = host.value_of("WAYLAND_DISPLAY");
    if (!wayland_display.empty()) {
        if (probe_wayland_server(wayland_display, host.value_of("XDG_RUNTIME_DIR"), server_answer_limit) ==
            x11_answer::silent) {
            if (error.empty())
                error = "the Wayland compositor of WAYLAND_DISPLAY=" + wayland_display + " does not answer";
        } else {
            drivers += drivers.empty() ? "wayland" : ",wayland";
        }
    }
    if (drivers.empty() && error.empty())
        error = "no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)";
    return drivers;
}

std::unique_ptr<display> open_window(const display_options& options, const host_facts& host,
                                     std::string& error)
{
    std::string reason;
    // Open until the window's library has connected: were the probe the X server's only client, its
    // leaving would reset the server, which then drops the library's connection ("x11 not available").
    process::unique_fd x11_kept;
    const std::string drivers = window_drivers(host, x11_kept, reason);
    if (drivers.empty()) {
        error = "cannot open a window: " + reason;
        return nullptr;
    }
    // SDL2 is loaded with the window's module, here, once a window is to be opened.
    const auto open = reinterpret_cast<window_open_function>(process::host_module_entry(window_module_file, window_module_entry, error));
    std::unique_ptr<display> window(open ? open(options.colours, drivers.c_str(), options.lost, &error) : nullptr);
    if (!window)
        error = "cannot open a window: " + error;
    return window;
}

} // namespace

const display_entry& window_display_row()
{
    static const display_entry row{"window", true, "a window (when DISPLAY or WAYLAND_DISPLAY is set)",
                                   in_graphical_session, open_window, true, "no graphical session"};
    return row;
}

} // namespace planeview
