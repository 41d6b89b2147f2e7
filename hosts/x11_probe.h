// Whether the X server that DISPLAY names, or the Wayland compositor that WAYLAND_DISPLAY names, answers
// at all, asked with a time limit before the window's library connects to it: that library waits for
// ever on a server that accepts the connection and then says nothing, or only part of its reply (a
// stopped server, a dead tunnel).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "process/unique_fd.h"

namespace planeview {

enum class x11_answer {
    answered,  // the server replied to the connection setup, or closed the connection
    silent,    // the connection was accepted, or is still pending, and no reply came in time
    unknown,   // nothing to connect to, or a DISPLAY this probe does not read: the library may try
};

// What a DISPLAY value names: "[protocol/][host]:number[.screen]", number and screen in decimal digits.
struct x11_display {
    std::string protocol;       // before the first '/' of the part before the last ':'; often empty
    std::string host;           // empty or "unix" (with no protocol or "unix"): this machine's sockets
    int number = 0;             // the server's display number
    int screen = -1;            // -1 when not given
    bool operator==(const x11_display&) const = default;
};

// The parts of display; none when it is not of that form ("host::0" is DECnet, not read here).
std::optional<x11_display> parse_display(std::string_view display);

// Connects to the server of display ("[host]:number[.screen]", "unix:number", "/path:number") and
// sends the connection setup without authorization; the whole reply, even a refusal, shows a live
// server, and so does a connection closed at once.
// A local display is tried as the abstract socket, then the file /tmp/.X11-unix/X<number>; a host
// only by a numeric address or as localhost (a name lookup could itself wait), at port 6000 + number.
// With kept, a connection that got the whole reply is left open there: an X server resets itself when
// its last client leaves, and drops a connection that comes meanwhile, so the probe's connection is
// held until the window's library has its own.
x11_answer probe_x11_server(std::string_view display, std::chrono::milliseconds limit,
                            process::unique_fd* kept = nullptr);

// Connects to the compositor's socket (display itself when it is a path, else runtime_dir/display, as
// the Wayland library finds it) and sends wl_display.sync; its whole first event shows a live one.
// unknown when nothing listens there.
x11_answer probe_wayland_server(std::string_view display, std::string_view runtime_dir,
                                std::chrono::milliseconds limit);

} // namespace planeview
