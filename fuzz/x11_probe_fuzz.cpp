// The X server probe: its reading of a DISPLAY value, and its verdict on what a server does with the
// connection setup. Input: a first byte that picks the part, then the rest.
// - DISPLAY (first byte even; the rest is the value): parsed exactly when it has the form
//   "[protocol/][host]:digits[.digits]" with numbers that fit an int and a host that does not end in
//   ':'; the parts written out again parse to the same parts.
// - A server (first byte odd; then a mode byte and reply bytes), on an abstract socket of this process:
//   it stays silent, or replies (the bytes in pieces), or closes before or after reading, or resets.
//   The probe sends exactly the 12-byte setup, says "answered" for every reply, close or reset and
//   "silent" only for the silent server, and never waits beyond its limit.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

enum class mode { silent, reply, close_at_once, close_after_request, reset_after_request, close_inside_request };
constexpr int mode_count = 6;
constexpr unsigned char setup_request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// One connection at a time, handled as the current run says, on a display number of its own.
class scripted_server {
public:
    scripted_server()
    {
        for (int number = 2100; number < 3000 && display_.empty(); ++number) {
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            require(fd_ >= 0, "no socket");
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, path.data(), path.size());  // abstract: a leading NUL
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd_, 4) == 0)
                display_ = ":" + std::to_string(number);
            else
                close(fd_);
        }
        require(!display_.empty(), "no free display number for the server");
        std::thread([this] { serve(); }).detach();
    }

    const std::string& display() const { return display_; }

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
        const planeview::x11_answer answer = planeview::probe_x11_server(display_, limit);
        std::unique_lock lock(mutex_);
        probe_done_ = true;
        changed_.notify_all();
        require(changed_.wait_for(lock, std::chrono::seconds(10), [this] { return served_; }),
                "the server did not finish");
        received = received_;
        return answer;
    }

private:
    void serve()
    {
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
                read_request(how == mode::close_inside_request ? reply_.size() % sizeof setup_request
                                                               : sizeof setup_request);
            if (how == mode::reply)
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

    int fd_ = -1;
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
    static scripted_server server;
    if (script.empty())
        return;
    const auto how = static_cast<mode>(static_cast<unsigned char>(script[0]) % mode_count);
    std::string_view reply = script.substr(1);
    if (how == mode::reply && reply.empty())
        reply = "\x01";  // a reply has at least its first byte
    const std::size_t piece = 1 + (script.size() > 1 ? static_cast<unsigned char>(script[1]) % 16 : 0);
    // A silent server costs the whole limit; the others must be answered well before theirs.
    const std::chrono::milliseconds limit(how == mode::silent ? 3 : 10000);
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    const planeview::x11_answer answer = server.probe(how, reply, piece, limit, received);
    const auto took = std::chrono::steady_clock::now() - start;

    require(answer == (how == mode::silent ? planeview::x11_answer::silent : planeview::x11_answer::answered),
            how == mode::silent ? "a silent server was not called silent"
                                : "a server that acted was not called answered");
    require(took < limit + std::chrono::seconds(2), "the probe waited beyond its limit");
    const std::string_view request(reinterpret_cast<const char*>(setup_request), sizeof setup_request);
    if (how == mode::close_at_once)
        return;
    if (how == mode::close_inside_request)
        require(request.substr(0, received.size()) == received, "the probe sent something else than the setup");
    else
        require(received == request, "the probe did not send the connection setup");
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
