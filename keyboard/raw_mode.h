// The key terminal in raw mode: no line editing, no echo, Enter as 13, typed keys kept. Ctrl-C still
// interrupts and Ctrl-Z still stops, and the terminal's own settings come back on every way out: the
// end of the scope, exit(), a stop, and the signals that end a program (restored in the handler, then
// the signal is raised again with the action it had before).
#pragma once

#include <chrono>
#include <string_view>

namespace planeview {

// Holds the terminal on fd in raw mode for its lifetime: ICANON, ECHO and ICRNL off, ISIG on, one byte
// per read. Entering and leaving keep pending input (keys typed ahead stay readable). Only one may be
// active at a time. If fd is not a terminal, it changes nothing.
//
// Ctrl-Z (SIGTSTP) leaves raw mode and stops; when the program is continued it enters raw mode again
// and notes a wake-up. With watch_resizes, a resize of the terminal (SIGWINCH) notes one too.
class raw_mode {
public:
    explicit raw_mode(int fd, bool watch_resizes = false);
    ~raw_mode();
    raw_mode(const raw_mode&) = delete;
    raw_mode& operator=(const raw_mode&) = delete;

    // Whether the terminal was switched (false when fd is no terminal or the switch failed).
    bool active() const { return active_; }

    // Readable after a wake-up (a resize or a continue after a stop); -1 when inactive.
    int wake_fd() const;
    // Empties the wake-ups noted so far; whether there was one.
    bool take_wakes() const;

    // Bytes written to the terminal each time raw mode is left (the end, a signal, a stop), before the
    // settings are restored: what the screen needs to be left clean. Of any length: they are copied
    // (std::bad_alloc when memory ran out, the farewell before staying).
    static void set_farewell(std::string_view bytes);

    // An answer to a query is on its way, ending in the device attributes (CSI ? ... c): raw mode left
    // before answer_read() first reads and drops the terminal's input until that answer has ended or
    // deadline has passed (then what has arrived so far), so that it never reaches whoever reads the
    // terminal next.
    static void expect_answer(std::chrono::steady_clock::time_point deadline);
    static void answer_read();

private:
    bool active_ = false;
};

} // namespace planeview
