#include "process/ending_signals.h"

#include <cerrno>
#include <iterator>

#include <unistd.h>

#include "process/signals_blocked.h"

namespace planeview::process {

namespace {

// Every signal whose default action ends the process and that a handler can catch: the interrupts,
// the faults and aborts (SIGTRAP is glib's), a closed pipe, the timers, the user signals, the limits,
// and the real-time signals.
constexpr int fixed_signals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,    SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,
                                 SIGILL,  SIGTRAP, SIGSYS,  SIGXFSZ,   SIGXCPU, SIGPIPE, SIGALRM, SIGVTALRM,
                                 SIGPROF, SIGUSR1, SIGUSR2, SIGSTKFLT, SIGIO,   SIGPWR};
constexpr std::size_t most_signals = std::size(fixed_signals) + 33;  // Linux has at most 33 real-time ones

// The list, real-time signals included (their numbers are known at run time only); made before any
// handler can run.
struct signal_list {
    int numbers[most_signals] = {};
    std::size_t count = 0;
    signal_list() noexcept
    {
        for (const int sig : fixed_signals)
            numbers[count++] = sig;
        for (int sig = SIGRTMIN; sig <= SIGRTMAX && count < most_signals; ++sig)
            numbers[count++] = sig;
    }
    const int* begin() const { return numbers; }
    const int* end() const { return numbers + count; }
    std::size_t size() const { return count; }
    int operator[](std::size_t i) const { return numbers[i]; }
};
const signal_list ending_signals;

// File scope: handlers take no arguments. Changed only with the ending signals held.
ending_signal_cleanup* newest_cleanup = nullptr;  // the list of the living guards, newest first
struct sigaction previous_actions[most_signals];
bool handled[most_signals];

} // namespace

// Every living guard's clean-up, newest first; async-signal-safe.
void run_cleanups()
{
    for (const ending_signal_cleanup* guard = newest_cleanup; guard; guard = guard->older_)
        if (guard->cleanup_)
            guard->cleanup_();
}

namespace {

// The signal is blocked while this runs (with the other ending signals), so after the raise it arrives
// at the previous action once the handler returns.
extern "C" void clean_up_and_reraise(int sig)
{
    const int saved = errno;
    run_cleanups();
    for (std::size_t i = 0; i < ending_signals.size(); ++i)
        if (ending_signals[i] == sig)
            sigaction(sig, &previous_actions[i], nullptr);
    raise(sig);
    // cppcheck-suppress unreachableCode ; raise() returns once the handler is done
    errno = saved;
}

void install_handlers()
{
    struct sigaction action {};
    action.sa_handler = clean_up_and_reraise;
    action.sa_flags = SA_RESTART;
    action.sa_mask = ending_signal_set();
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        sigaction(ending_signals[i], nullptr, &previous_actions[i]);
        handled[i] = previous_actions[i].sa_handler != SIG_IGN;
        if (handled[i])
            sigaction(ending_signals[i], &action, nullptr);
    }
}

void remove_handlers()
{
    for (std::size_t i = 0; i < ending_signals.size(); ++i)
        if (handled[i])
            sigaction(ending_signals[i], &previous_actions[i], nullptr);
}

} // namespace

sigset_t ending_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ending_signals)
        sigaddset(&set, sig);
    return set;
}

ending_signal_cleanup::ending_signal_cleanup(cleanup_function cleanup) : cleanup_(cleanup)
{
    const signals_blocked held(ending_signal_set());
    if (!newest_cleanup)
        install_handlers();
    older_ = newest_cleanup;
    newest_cleanup = this;
}

ending_signal_cleanup::~ending_signal_cleanup()
{
    const signals_blocked held(ending_signal_set());
    ending_signal_cleanup** link = &newest_cleanup;
    while (*link != this)
        link = &(*link)->older_;
    *link = older_;
    if (!newest_cleanup)
        remove_handlers();
}

void end_after_cleanups(int status)
{
    const sigset_t ending = ending_signal_set();
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    run_cleanups();
    _exit(status);
}

sigset_t sent_ending_signal_set()
{
    sigset_t set = ending_signal_set();
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&set, fault);
    return set;
}

} // namespace planeview::process
