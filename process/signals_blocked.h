// A set of signals blocked on the calling thread for a scope: whatever arrives meanwhile waits, pending,
// until the scope ends, so that no handler finds the state it reads half changed.
#pragma once

#include <csignal>

namespace planeview::process {

// Blocks set on the calling thread for its lifetime, then puts back the mask it found there (a signal
// blocked before stays blocked). Made and destroyed on the same thread; async-signal-safe, so that a
// handler may use one too.
class signals_blocked {
public:
    explicit signals_blocked(const sigset_t& set);
    ~signals_blocked();
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;

private:
    sigset_t previous_{};
};

// The set of the one signal sig.
sigset_t signal_set_of(int sig);

} // namespace planeview::process
