// The signals that end the program, and clean-ups that run before they do: the terminal's settings put
// back, a half-written temporary file removed. The handler runs every registered clean-up, puts back the
// action the signal had before and raises it again, so that the program still ends by that signal and
// the shell sees so in its status.
#pragma once

#include <csignal>

namespace planeview::process {

// Every signal whose default action ends the process and that can be caught: SIGINT, SIGQUIT, SIGTERM,
// SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXFSZ, SIGXCPU, SIGPIPE, SIGALRM,
// SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGSTKFLT, SIGIO, SIGPWR and the real-time signals.
sigset_t ending_signal_set();

// Called inside a signal handler: async-signal-safe calls only, and harmless when there is nothing left
// to clean.
using cleanup_function = void (*)();

// While it lives, cleanup runs when an ending signal arrives, the guards made last first. The first
// such guard installs the handlers (a signal ignored from the start, as under nohup, stays ignored); the
// last puts back the actions they replaced. Any number of guards at a time, each a link of the list
// the handler walks (so none allocates), made and destroyed on one thread: any other thread then holds
// the sent signals (sent_ending_signals_held), so that the handler never finds the list half changed.
class ending_signal_cleanup {
public:
    explicit ending_signal_cleanup(cleanup_function cleanup);
    ~ending_signal_cleanup();
    ending_signal_cleanup(const ending_signal_cleanup&) = delete;
    ending_signal_cleanup& operator=(const ending_signal_cleanup&) = delete;

private:
    friend void run_cleanups();
    cleanup_function cleanup_;
    ending_signal_cleanup* older_ = nullptr;  // the guard made before this one that still lives
};

// Holds the ending signals back for its lifetime (and the extra signal, when given), so that no handler
// finds the state it cleans half made.
class ending_signals_held {
public:
    explicit ending_signals_held(int extra = 0);
    ~ending_signals_held();
    ending_signals_held(const ending_signals_held&) = delete;
    ending_signals_held& operator=(const ending_signals_held&) = delete;

private:
    sigset_t previous_{};
};

// Holds, for its lifetime, the ending signals that are sent (by kill, the terminal, a timer) on the
// calling thread. Threads made meanwhile start with them held and keep them so: threads that clean
// nothing up (a batch's workers), so that the process takes those signals on the thread whose
// ending_signals_held keeps its clean-up state whole while it changes it. The faults of a thread's own
// instructions (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) and abort's SIGABRT stay with it:
// the system would not hold them anyway.
class sent_ending_signals_held {
public:
    sent_ending_signals_held();
    ~sent_ending_signals_held();
    sent_ending_signals_held(const sent_ending_signals_held&) = delete;
    sent_ending_signals_held& operator=(const sent_ending_signals_held&) = delete;

private:
    sigset_t previous_{};
};

} // namespace planeview::process
