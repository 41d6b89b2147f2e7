#include "snapshot/guarded_temporary.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace planeview {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// What the handler needs, in static storage: handlers take no arguments and may not allocate. A path
// the system accepts is shorter than PATH_MAX.
char held_path[PATH_MAX];
volatile std::sig_atomic_t path_held = 0;
struct sigaction previous_actions[std::size(ending_signals)];
bool handled[std::size(ending_signals)];

// Removes the held file, puts back what handled the signal before, and raises it again: it is blocked
// while this runs, so it arrives at the previous action once the handler returns. Only
// async-signal-safe calls.
extern "C" void remove_and_reraise(int sig)
{
    if (path_held) {
        unlink(held_path);
        path_held = 0;
    }
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
        if (ending_signals[i] == sig)
            sigaction(sig, &previous_actions[i], nullptr);
    raise(sig);
}

// Holds the ending signals back while the guard's state changes, so that none finds it half made.
class signals_held {
public:
    signals_held()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int sig : ending_signals)
            sigaddset(&ending, sig);
        sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t previous_{};
};

void install_handlers()
{
    struct sigaction action {};
    action.sa_handler = remove_and_reraise;
    sigemptyset(&action.sa_mask);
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

guarded_temporary::guarded_temporary(std::string pattern) : path_(std::move(pattern))
{
    if (path_.size() >= sizeof held_path) {
        errno = ENAMETOOLONG;
        return;
    }
    int error = 0;
    {
        // Between its creation and the handlers' knowing its name a signal would leave the file behind.
        const signals_held held;
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) {
            error = errno;
        } else {
            std::memcpy(held_path, path_.c_str(), path_.size() + 1);
            install_handlers();
            path_held = 1;
            held_ = true;
        }
    }
    if (error)
        errno = error;
}

void guarded_temporary::release()
{
    if (!held_)
        return;
    const signals_held held;
    path_held = 0;
    remove_handlers();
    held_ = false;
}

} // namespace planeview
