#include "process/ending_signals.h"

#include <cerrno>
#include <iterator>

namespace planeview::process {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXFSZ};

// File scope: handlers take no arguments. Changed only with the ending signals held.
constexpr int most_cleanups = 4;
cleanup_function cleanups[most_cleanups] = {};
int cleanup_count = 0;
struct sigaction previous_actions[std::size(ending_signals)];
bool handled[std::size(ending_signals)];

// The signal is blocked while this runs (with the other ending signals), so after the raise it arrives
// at the previous action once the handler returns.
extern "C" void clean_up_and_reraise(int sig)
{
    const int saved = errno;
    for (int i = cleanup_count - 1; i >= 0; --i)
        cleanups[i]();
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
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
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        sigaction(ending_signals[i], nullptr, &previous_actions[i]);
        handled[i] = previous_actions[i].sa_handler != SIG_IGN;
        if (handled[i])
            sigaction(ending_signals[i], &action, nullptr);
    }
}

void remove_handlers()
{
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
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
    const ending_signals_held held;
    if (cleanup_count == most_cleanups) {
        cleanup_ = nullptr;
        return;
    }
    if (cleanup_count == 0)
        install_handlers();
    cleanups[cleanup_count++] = cleanup;
}

ending_signal_cleanup::~ending_signal_cleanup()
{
    if (!cleanup_)
        return;
    const ending_signals_held held;
    int at = 0;
    while (at < cleanup_count && cleanups[at] != cleanup_)
        ++at;
    if (at == cleanup_count)
        return;
    for (; at + 1 < cleanup_count; ++at)
        cleanups[at] = cleanups[at + 1];
    if (--cleanup_count == 0)
        remove_handlers();
}

ending_signals_held::ending_signals_held(int extra)
{
    sigset_t set = ending_signal_set();
    if (extra != 0)
        sigaddset(&set, extra);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

ending_signals_held::~ending_signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

} // namespace planeview::process
