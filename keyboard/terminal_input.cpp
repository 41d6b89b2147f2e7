#include "keyboard/terminal_input.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "keyboard/key_codes.h"
#include "keyboard/key_parser.h"

namespace planeview {

terminal_input::terminal_input(int fd, bool watch_resizes) : fd_(fd), raw_(fd, watch_resizes) {}

int terminal_input::wait_for_bytes(int timeout_ms, const std::function<void()>& on_wake)
{
    // Fixed once, so that signals and wake-ups which restart the loop do not lengthen the wait.
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int wait = -1;
        if (timeout_ms >= 0) {
            // Rounded up: with 0.4 ms left poll gets 1 and sleeps, where 0 would make it return at
            // once.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd watched[2] = {{fd_, POLLIN, 0}, {raw_.wake_fd(), POLLIN, 0}};
        const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (ready == 0)
            return 0;
        if ((watched[1].revents & POLLIN) && raw_.take_wakes() && on_wake)
            on_wake();
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char bytes[4096];
            const ssize_t got = read(fd_, bytes, sizeof bytes);
            if (got > 0) {
                pending_.append(bytes, static_cast<std::size_t>(got));
                return 1;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return -1;
        }
    }
}

int terminal_input::read_key(const std::function<void()>& on_wake)
{
    bool finished = false;
    for (;;) {
        const key_scan scan = scan_key(pending_, finished);
        if (scan.kind == key_scan::key || scan.kind == key_scan::answer)
            pending_.erase(0, scan.length);
        // Return typed before raw mode was turned into a line feed by the terminal's input mapping, and
        // Ctrl-J is the line feed key: both are carriage return here.
        if (scan.kind == key_scan::key)
            return scan.code == line_feed ? carriage_return : scan.code;
        if (scan.kind == key_scan::answer) {
            finished = false;
            continue;
        }
        // A partial key gets key_gap to complete; nothing pending waits for as long as it takes.
        const bool partial = scan.kind == key_scan::incomplete;
        const int got = wait_for_bytes(partial ? static_cast<int>(key_gap.count()) : -1, on_wake);
        // At the end of input, bytes still pending are first scanned as finished; -1 is for an
        // empty buffer.
        if (got < 0 && pending_.empty())
            return -1;
        finished = got <= 0;
    }
}

bool terminal_input::read_until(clock::time_point deadline, const std::function<bool(std::string&)>& take)
{
    for (;;) {
        if (take(pending_))
            return true;
        // Past the deadline, what has arrived meanwhile still counts: only the wait for more is over.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (wait_for_bytes(left > 0 ? static_cast<int>(left) : 0, {}) <= 0)
            return false;
    }
}

int read_byte(int fd)
{
    // Unsigned, so that byte 255 does not come back as -1, the mark of failure.
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

} // namespace planeview
