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
// the handler walks (so none allocates), made and destroyed on one thread: any other thread then blocks
// the sent signals (sent_ending_signal_set), so that the handler never finds the list half changed.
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

// Runs every living guard's clean-up as an ending signal's handler does, with the ending signals
// blocked, and ends the process at once with status (no exit handlers, no destructors: the program's
// state is whatever it was when the end came). For an end that is no signal, such as a lost display.
[[noreturn]] void end_after_cleanups(int status);

// The ending signals that are sent (by kill, the terminal, a timer): ending_signal_set() without the
// faults of a thread's own instructions (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) and abort's
// SIGABRT, which go to the thread that caused them whatever it blocks. Threads that clean nothing up (a
// batch's workers) are made with these blocked (a new thread starts with its maker's mask) and keep
// them so: the process then takes them on the thread that changes the clean-up state, and that thread
// blocks them while it does.
sigset_t sent_ending_signal_set();

} // namespace planeview::process
