// What the key terminal sends, read through one buffer in raw mode: the answers to queries and the
// keys typed meanwhile arrive mixed, so a query takes its answers out of the buffer and leaves the
// keys for the key wait.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "keyboard/raw_mode.h"

namespace planeview {

class terminal_input {
public:
    using clock = std::chrono::steady_clock;
    // How long the bytes of one key press may lie apart: an ESC with nothing after it for this long is
    // the Escape key.
    static constexpr std::chrono::milliseconds key_gap{50};

    // Puts the terminal on fd in raw mode for the object's lifetime (see raw_mode). fd stays the
    // caller's.
    terminal_input(int fd, bool watch_resizes);

    bool raw() const { return raw_.active(); }
    static void set_farewell(std::string_view bytes) { raw_mode::set_farewell(bytes); }

    // Waits for one key press (see scan_key) and returns its code, 0 to 255, a line feed as carriage
    // return; answers that arrive late are skipped. -1 at the end of input or on a read error. on_wake runs after each resize or
    // continue after a stop meanwhile.
    int read_key(const std::function<void()>& on_wake);

    // Reads what the terminal sends until take returns true or deadline passes; whether take did.
    // take sees every byte not yet read as a key and may remove the ones it understands. Bytes that
    // arrived before the call count however late it comes: a deadline that has passed only ends the
    // wait for more.
    bool read_until(clock::time_point deadline, const std::function<bool(std::string&)>& take);

private:
    // Waits until bytes arrive, up to timeout (negative: no limit). Returns 1 when some arrived,
    // 0 at the timeout, -1 at the end of input; wake-ups run on_wake and go on waiting.
    int wait_for_bytes(int timeout_ms, const std::function<void()>& on_wake);

    int fd_;
    raw_mode raw_;
    std::string pending_;
};

// Reads one byte from fd, retrying when a signal interrupts; 0 to 255, or -1 at end of input or on a
// read error.
int read_byte(int fd);

} // namespace planeview
