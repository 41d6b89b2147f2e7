// The connection setup an X client sends first, with the authorization the user's authority file
// ($XAUTHORITY, else ~/.Xauthority) holds for the server, as Xlib sends it: a server that accepts it
// keeps the connection open, where one without authorization is refused and closed.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace planeview {

// How the authority file names a server's host.
enum class x11_host_family : unsigned short {
    internet = 0,   // address: 4 bytes of IPv4
    internet6 = 6,  // address: 16 bytes of IPv6
    local = 256,    // address: this machine's host name (local sockets, and TCP on the loopback)
};

// Version 11.0, least significant byte first, with the cookie (MIT-MAGIC-COOKIE-1) found for the host
// and display number; without authorization (12 bytes) when none is found or libXau cannot be loaded.
std::vector<unsigned char> x11_setup_request(x11_host_family family, std::span<const char> address,
                                             std::string_view display_number);

} // namespace planeview
