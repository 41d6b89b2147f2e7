#include "snapshot/guarded_temporary.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <unistd.h>

#include "process/ending_signals.h"

namespace planeview {

namespace {

// What the handler needs, in static storage: handlers take no arguments and may not allocate. A path
// the system accepts is shorter than PATH_MAX.
char held_path[PATH_MAX];
volatile std::sig_atomic_t path_held = 0;
std::optional<process::ending_signal_cleanup> ending_guard;

// Removes the held file; async-signal-safe.
void remove_held()
{
    if (path_held) {
        unlink(held_path);
        path_held = 0;
    }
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
        const process::ending_signals_held held;
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) {
            error = errno;
        } else {
            std::memcpy(held_path, path_.c_str(), path_.size() + 1);
            ending_guard.emplace(remove_held);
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
    const process::ending_signals_held held;
    path_held = 0;
    ending_guard.reset();
    held_ = false;
}

} // namespace planeview
