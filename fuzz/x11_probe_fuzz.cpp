// The X server probe: its reading of a DISPLAY value, and its verdict on what a server does with the
// connection setup. Input: a first byte that picks the part, then the rest.
// - DISPLAY (first byte even; the rest is the value): parsed exactly when it has the form
//   "[protocol/][host]:digits[.digits]" with numbers that fit an int and a host that does not end in
//   ':'; the parts written out again parse to the same parts.
// - A server (first byte odd; then a byte for the protocol, X or Wayland, and what the server does, a
//   byte for the size of its pieces, and its answer's bytes), on a socket of this process: it stays
//   silent, or answers (in pieces, then stays or closes), or closes before, inside or after the
//   request, or resets. The probe sends exactly its request (X's connection setup, Wayland's
//   wl_display.sync), says "answered" for a whole first answer by the protocol's own length fields
//   and for every end of the connection, "silent" for nothing or part of an answer, and never waits
//   beyond its limit.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/require.h"
#include "hosts/x11_probe.h"

namespace {

using fuzzing::require;

bool digits_only(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Fits an int: at most 10 digits after leading zeros, and not above 2147483647.
bool fits_int(std::string_view digits)
{
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
}

void check_display(std::string_view value)
{
    const std::size_t colon = value.rfind(':');
    bool expected = colon != std::string_view::npos;
    if (expected) {
        const std::string_view host = value.substr(0, colon);
        const std::string_view numbers = value.substr(colon + 1);
        const std::size_t dot = numbers.find('.');
        const std::string_view number = numbers.substr(0, dot);
        expected = digits_only(number) && fits_int(number) && (host.empty() || host.back() != ':');
        if (dot != std::string_view::npos)
            expected = expected && digits_only(numbers.substr(dot + 1)) && fits_int(numbers.substr(dot + 1));
    }
    const std::optional<planeview::x11_display> parts = planeview::parse_display(value);
    require(parts.has_value() == expected,
            expected ? "a display of the form was not read" : "a display not of the form was read");
    if (!parts)
        return;
    require(parts->number >= 0 && parts->screen >= -1, "a negative display or screen number");
    require(parts->protocol.find('/') == std::string::npos, "a slash in the protocol");
    const std::string written = (parts->protocol.empty() && parts->host.find('/') == std::string::npos
                                     ? std::string()
                                     : parts->protocol + "/") +
                                parts->host + ":" + std::to_string(parts->number) +
                                (parts->screen >= 0 ? "." + std::to_string(parts->screen) : "");
    const std::optional<planeview::x11_display> again = planeview::parse_display(written);
    require(again && *again == *parts, "the display written out reads otherwise");
}

enum class mode { silent, reply, reply_then_close, close_at_once, close_after_request, reset_after_request,
                  close_inside_request };
constexpr int mode_count = 7;

// What each protocol's probe sends (12 bytes both), and when the bytes a server sent hold its whole
// first answer: written from the protocols, not from the probe.
std::string x11_setup() { return {"l\0\x0b\0\0\0\0\0\0\0\0\0", 12}; }
std::string wayland_sync()
{
    const std::uint32_t words[3] = {1, 12u << 16, 2};  // wl_display.sync, host byte order
    return {reinterpret_cast<const char*>(words), sizeof words};
}

bool whole_x11_reply(std::string_view reply)
{
    // 8 bytes, then as many 4-byte units as bytes 6 and 7 say, least significant first.
    if (reply.size() < 8)
        return false;
    const std::size_t units =
        static_cast<unsigned char>(reply[6]) | std::size_t{static_cast<unsigned char>(reply[7])} << 8;
    return reply.size() >= 8 + 4 * units;
}

bool whole_wayland_event(std::string_view reply)
{
    // An 8-byte header whose second word's upper half is the event's size, header included.
    if (reply.size() < 8)
        return false;
    std::uint32_t word = 0;
    std::memcpy(&word, reply.data() + 4, sizeof word);
    return reply.size() >= std::max<std::size_t>(8, word >> 16);
}

// One connection at a time, handled as the current run says: an X server on an abstract socket with a
// display number of its own, or a Wayland compositor on a socket file in a folder of its own.
class scripted_server {
public:
    explicit scripted_server(bool wayland) : wayland_(wayland)
    {
        if (wayland_) {
            char folder[] = "/tmp/planeview-wayland-fuzz-XXXXXX";
            require(mkdtemp(folder) != nullptr, "no folder for the compositor's socket");
            folder_ = folder;
            display_ = "wayland-fuzz";
            const std::string path = folder_ + "/" + display_;
            fd_ = listen_on(path, false);
            require(fd_ >= 0, "the compositor's socket cannot listen");
            folders().push_back(folder_);
            std::atexit(remove_folders);
        } else {
            for (int number = 2100; number < 3000 && display_.empty(); ++number) {
                fd_ = listen_on("/tmp/.X11-unix/X" + std::to_string(number), true);
                if (fd_ >= 0)
                    display_ = ":" + std::to_string(number);
            }
            require(!display_.empty(), "no free display number for the server");
        }
        std::thread([this] { serve(); }).detach();
    }

    // Runs one probe against the server acting as told; what the server received.
    planeview::x11_answer probe(mode how, std::string_view reply, std::size_t piece,
                                std::chrono::milliseconds limit, std::string& received)
    {
        {
            const std::lock_guard lock(mutex_);
            how_ = how;
            reply_ = reply;
            piece_ = piece;
            probe_done_ = false;
            served_ = false;
            received_.clear();
        }
        const planeview::x11_answer answer = wayland_ ? planeview::probe_wayland_server(display_, folder_, limit)
                                                      : planeview::probe_x11_server(display_, limit);
        std::unique_lock lock(mutex_);
        probe_done_ = true;
        changed_.notify_all();
        require(changed_.wait_for(lock, std::chrono::seconds(10), [this] { return served_; }),
                "the server did not finish");
        received = received_;
        return answer;
    }

private:
    static std::vector<std::string>& folders()
    {
        static std::vector<std::string> made;
        return made;
    }
    static void remove_folders()
    {
        for (const std::string& folder : folders())
            std::filesystem::remove_all(folder);
    }

    // A listening socket at path (in the abstract namespace when abstract); -1 when it is taken.
    static int listen_on(const std::string& path, bool abstract)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        require(fd >= 0, "no socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // abstract: a leading NUL
        require(offset + path.size() < sizeof address.sun_path, "a socket path too long");
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0)
            return fd;
        close(fd);
        return -1;
    }

    void serve()
    {
        const std::size_t request_size = 12;
        for (;;) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::unique_lock lock(mutex_);
            const mode how = how_;
            std::string received;
            const auto read_request = [&](std::size_t n) {
                char bytes[16];
                while (received.size() < n) {
                    const ssize_t got = recv(client, bytes, n - received.size(), 0);
                    if (got <= 0)
                        break;
                    received.append(bytes, static_cast<std::size_t>(got));
                }
            };
            if (how != mode::close_at_once)
                read_request(how == mode::close_inside_request ? reply_.size() % request_size : request_size);
            if (how == mode::reply || how == mode::reply_then_close)
                for (std::size_t at = 0; at < reply_.size(); at += piece_)
                    send(client, reply_.data() + at, std::min(piece_, reply_.size() - at), MSG_NOSIGNAL);
            if (how == mode::reset_after_request) {
                const linger abort_close{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
            }
            if (how == mode::silent || how == mode::reply)
                changed_.wait_for(lock, std::chrono::seconds(20), [this] { return probe_done_; });
            close(client);
            received_ = received;
            served_ = true;
            changed_.notify_all();
        }
    }

    bool wayland_;
    int fd_ = -1;
    std::string folder_;
    std::string display_;
    std::mutex mutex_;
    std::condition_variable changed_;
    mode how_ = mode::silent;
    std::string reply_;
    std::size_t piece_ = 1;
    bool probe_done_ = false;
    bool served_ = false;
    std::string received_;
};

void check_server(std::string_view script)
{
    if (script.empty())
        return;
    const bool wayland = (static_cast<unsigned char>(script[0]) & 0x80) != 0;
    static scripted_server x11_server(false);
    static scripted_server wayland_server(true);
    const auto how = static_cast<mode>((static_cast<unsigned char>(script[0]) & 0x7f) % mode_count);
    const std::size_t piece = 1 + (script.size() > 1 ? static_cast<unsigned char>(script[1]) % 16 : 0);
    const std::string_view reply = script.size() > 2 ? script.substr(2) : std::string_view();
    const bool whole = wayland ? whole_wayland_event(reply) : whole_x11_reply(reply);
    // Answered: a whole first answer, or an end of the connection; silent: nothing, or part of one.
    const bool answers = how != mode::silent && (how != mode::reply || whole);
    // A silent server costs the whole limit (long enough for a part of an answer to arrive); the others
    // must be answered well before theirs.
    const std::chrono::milliseconds limit(answers ? 10000 : how == mode::silent ? 3 : 20);
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    scripted_server& server = wayland ? wayland_server : x11_server;
    const planeview::x11_answer answer = server.probe(how, reply, piece, limit, received);
    const auto took = std::chrono::steady_clock::now() - start;

    require(answer == (answers ? planeview::x11_answer::answered : planeview::x11_answer::silent),
            answers ? "a server that answered or ended was not called answered"
                    : "a server that said nothing whole was not called silent");
    require(took < limit + std::chrono::seconds(2), "the probe waited beyond its limit");
    const std::string request = wayland ? wayland_sync() : x11_setup();
    if (how == mode::close_at_once)
        return;
    if (how == mode::close_inside_request)
        require(request.substr(0, received.size()) == received,
                "the probe sent something else than its request");
    else
        require(received == request, "the probe did not send its request");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        check_display(rest);
    else
        check_server(rest);
    return 0;
}
