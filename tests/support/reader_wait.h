// Waiting for a thread that reads a pseudo-terminal to have taken what was typed, as the kernel tells
// it, instead of a guess from a fixed pause: bytes written to the master side reach the slave's input
// a little later, so an empty input alone cannot tell "taken" from "not arrived yet".
#pragma once

#include <functional>

#include <sys/types.h>

namespace testing_support {

// The calling thread's id, for another thread to watch it.
pid_t current_thread();

// A thread of this process that reads the slave side of a pseudo-terminal.
class watched_reader {
public:
    watched_reader(pid_t thread, int slave) : thread_(thread), slave_(slave) {}

    // Waits (up to seconds) until the reader sleeps with nothing left to read, then runs type (which
    // writes to the master side), then waits (up to seconds) until the reader has woken, read all of
    // it and sleeps again. Whether both waits came to their end.
    bool type_and_await_taken(const std::function<void()>& type, double seconds) const;

    // Waits (up to seconds) until the reader sleeps with nothing left to read.
    bool await_idle(double seconds) const;

private:
    bool idle() const;
    long wakes() const;

    pid_t thread_;
    int slave_;
};

} // namespace testing_support
