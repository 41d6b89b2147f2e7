#include "hosts/x11_probe.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "hosts/x11_setup_request.h"
#include "process/unique_fd.h"

namespace planeview {

namespace {

using clock = std::chrono::steady_clock;

// Where a display's server listens: one or more socket addresses, tried in order.
struct socket_address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

constexpr int first_tcp_port = 6000;

// Decimal digits only: no sign, no space; none when empty or too large.
std::optional<int> parse_number(std::string_view digits)
{
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The socket named by path in the file system, or in the abstract namespace (a leading NUL) when
// abstract.
std::optional<socket_address> unix_address(const std::string& path, bool abstract)
{
    socket_address address;
    auto* un = reinterpret_cast<sockaddr_un*>(&address.storage);
    un->sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (offset + path.size() + 1 > sizeof un->sun_path)
        return std::nullopt;
    std::memcpy(un->sun_path + offset, path.data(), path.size());
    // An abstract name is as long as its bytes; a file name ends at its terminator.
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                            (abstract ? 0 : 1));
    return address;
}

std::vector<socket_address> local_addresses(int number)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::vector<socket_address> addresses;
    for (const bool abstract : {true, false})
        if (const auto address = unix_address(path, abstract))
            addresses.push_back(*address);
    return addresses;
}

// A numeric host only: resolving a name could wait on the network without limit.
std::vector<socket_address> tcp_addresses(std::string host, int number)
{
    if (host == "localhost")
        host = "127.0.0.1";
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::vector<socket_address> addresses;
    if (getaddrinfo(host.c_str(), std::to_string(first_tcp_port + number).c_str(), &hints, &found) != 0)
        return addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        socket_address address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses.push_back(address);
    }
    freeaddrinfo(found);
    return addresses;
}

// The addresses of a display's server; none for a protocol this probe does not reach.
std::vector<socket_address> display_addresses(const x11_display& display)
{
    const bool local = (display.protocol.empty() || display.protocol == "unix") &&
                       (display.host.empty() || display.host == "unix");
    if (local)
        return local_addresses(display.number);
    if (display.protocol.empty() || display.protocol == "tcp" || display.protocol == "inet" ||
        display.protocol == "inet6")
        return tcp_addresses(display.host, display.number);
    return {};
}

// Waits for events on fd until deadline; the events that came, 0 when the time ran out.
short wait_for(int fd, short events, clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        pollfd watched{fd, events, 0};
        const int n = poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (n > 0)
            return watched.revents;
        if (n == 0 || errno != EINTR)
            return 0;
    }
}

// Whether reply holds the whole of what the server answers first; how much that is depends on its
// first bytes.
using reply_check = bool (*)(const std::vector<unsigned char>& reply);

// Connects to the server at address, sends request and reads until the whole first reply (check), an
// end, or deadline; unknown when nothing listens there. A connection that got its whole reply is handed
// to kept when there is one, still open.
x11_answer ask(const socket_address& address, std::span<const unsigned char> request, reply_check whole,
               clock::time_point deadline, process::unique_fd* kept = nullptr)
{
    process::unique_fd socket_fd(
        socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int fd = socket_fd.get();
    if (fd < 0)
        return x11_answer::unknown;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        if (errno == EAGAIN)
            return x11_answer::silent;  // a local listener whose queue is full: it accepts nobody
        if (errno != EINPROGRESS)
            return x11_answer::unknown;
        if (!(wait_for(fd, POLLOUT, deadline) & (POLLOUT | POLLERR | POLLHUP)))
            return x11_answer::silent;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return x11_answer::unknown;
    }
    // A failed send is a server that closed at once; an end or a reset come without waiting, and the
    // library then gets its answer as quickly. Anything less than the whole reply is no answer: the
    // library would wait for the rest for ever.
    bool answered = send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size());
    std::vector<unsigned char> reply;
    while (!answered) {
        if (!wait_for(fd, POLLIN, deadline))
            break;
        unsigned char bytes[4096];
        const ssize_t got = recv(fd, bytes, sizeof bytes, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            answered = true;  // closed or reset
            break;
        }
        reply.insert(reply.end(), bytes, bytes + got);
        answered = whole(reply);
        if (answered && kept)
            *kept = std::exchange(socket_fd, process::unique_fd{});
    }
    return answered ? x11_answer::answered : x11_answer::silent;
}

// The connection setup for the server at address, with the user's authorization for it where there is
// one, as Xlib names the host in the authority file: this machine by its name for local sockets and the
// loopback, another by its address. Every server replies to it (Success, Failed or Authenticate).
std::vector<unsigned char> setup_request(const socket_address& address, int number)
{
    const std::string display_number = std::to_string(number);
    const auto* const storage = &address.storage;
    if (storage->ss_family == AF_INET) {
        const auto* const ip = reinterpret_cast<const sockaddr_in*>(storage);
        if ((ntohl(ip->sin_addr.s_addr) >> 24) != 127) {
            const auto* const bytes = reinterpret_cast<const char*>(&ip->sin_addr);
            return x11_setup_request(x11_host_family::internet, {bytes, 4}, display_number);
        }
    } else if (storage->ss_family == AF_INET6) {
        const auto* const ip = reinterpret_cast<const sockaddr_in6*>(storage);
        if (!IN6_IS_ADDR_LOOPBACK(&ip->sin6_addr)) {
            const auto* const bytes = reinterpret_cast<const char*>(&ip->sin6_addr);
            return x11_setup_request(x11_host_family::internet6, {bytes, 16}, display_number);
        }
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return x11_setup_request(x11_host_family::local, {host, std::strlen(host)}, display_number);
}

// The X connection setup reply: 8 bytes, the last two of which count the 4-byte units that follow.
bool whole_x11_reply(const std::vector<unsigned char>& reply)
{
    if (reply.size() < 8)
        return false;
    const std::size_t units = reply[6] | static_cast<std::size_t>(reply[7]) << 8;  // least significant first, as asked
    return reply.size() >= 8 + 4 * units;
}

// Wayland's wl_display.sync (object 1, request 0, new callback object 2), in the host's byte order as
// the protocol has it; the compositor answers with the callback's done event.
struct wayland_sync {
    std::uint32_t object = 1;
    std::uint32_t size_and_opcode = 12u << 16;
    std::uint32_t callback = 2;
};

// The first event, whole: its header's upper half word is its size.
bool whole_wayland_event(const std::vector<unsigned char>& reply)
{
    if (reply.size() < 8)
        return false;
    std::uint32_t size_and_opcode = 0;
    std::memcpy(&size_and_opcode, reply.data() + 4, sizeof size_and_opcode);
    return reply.size() >= std::max<std::size_t>(8, size_and_opcode >> 16);
}

} // namespace

std::optional<x11_display> parse_display(std::string_view display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    x11_display parts;
    if (const std::size_t dot = number.find('.'); dot != std::string_view::npos) {
        const std::optional<int> screen = parse_number(number.substr(dot + 1));
        if (!screen)
            return std::nullopt;
        parts.screen = *screen;
        number = number.substr(0, dot);
    }
    const std::optional<int> n = parse_number(number);
    if (!n || (!host.empty() && host.back() == ':'))
        return std::nullopt;
    parts.number = *n;
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
        parts.protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    parts.host = host;
    return parts;
}

x11_answer probe_x11_server(std::string_view display, std::chrono::milliseconds limit, process::unique_fd* kept)
{
    const clock::time_point deadline = clock::now() + limit;
    const std::optional<x11_display> parts = parse_display(display);
    if (!parts)
        return x11_answer::unknown;
    for (const socket_address& address : display_addresses(*parts)) {
        const x11_answer answer = ask(address, setup_request(address, parts->number), whole_x11_reply, deadline, kept);
        if (answer != x11_answer::unknown)
            return answer;
    }
    return x11_answer::unknown;
}

x11_answer probe_wayland_server(std::string_view display, std::string_view runtime_dir,
                                std::chrono::milliseconds limit)
{
    if (display.empty())
        return x11_answer::unknown;
    std::string path(display);
    if (path.front() != '/') {
        if (runtime_dir.empty())
            return x11_answer::unknown;
        path = std::string(runtime_dir) + "/" + path;
    }
    const std::optional<socket_address> address = unix_address(path, false);
    if (!address)
        return x11_answer::unknown;
    const wayland_sync sync;
    unsigned char request[sizeof sync];
    std::memcpy(request, &sync, sizeof request);
    return ask(*address, request, whole_wayland_event, clock::now() + limit);
}

} // namespace planeview
