// Single keys from a terminal in raw mode: no line editing, no echo, Enter as 13. Ctrl-C still
// interrupts, and the terminal's own settings come back on every way out: the end of the scope,
// exit(), and SIGINT, SIGTERM or SIGHUP (restored in the handler, then the signal is raised again).
#pragma once

namespace planeview {

// Holds the terminal on fd in raw mode for its lifetime: ICANON, ECHO and ICRNL off, ISIG on, one byte
// per read. Entering discards pending input (type-ahead and the rest of multi-byte keys). Only one
// may be active at a time. If fd is not a terminal, it changes nothing.
class raw_mode {
public:
    explicit raw_mode(int fd);
    ~raw_mode();
    raw_mode(const raw_mode&) = delete;
    raw_mode& operator=(const raw_mode&) = delete;

    // Whether the terminal was switched (false when fd is no terminal or the switch failed).
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// Reads one byte from fd, retrying when a signal interrupts; 0 to 255, or -1 at end of input or on a
// read error.
int read_byte(int fd);

// Reads one key from the terminal on fd in raw mode; 0 to 255, or -1 at end of input or on an error.
int read_raw_key(int fd);

} // namespace planeview
