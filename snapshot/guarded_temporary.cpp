#include "snapshot/guarded_temporary.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <unistd.h>

#include "process/ending_signals.h"
#include "process/signals_blocked.h"

namespace planeview {

namespace {

// What the handler needs, in static storage: handlers take no arguments and may not allocate. A path
// the system accepts is shorter than PATH_MAX. held_path is written before path_held says so, and the
// handler reads it only after (a lock-free atomic is safe in a handler, and orders the path's bytes for
// a handler on another thread).
char held_path[PATH_MAX];
std::atomic<bool> path_held{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Installed while a file is held, or while a keeper lives once a file was.
std::optional<process::ending_signal_cleanup> ending_guard;
int keepers = 0;

// Removes the held file; async-signal-safe.
void remove_held()
{
    if (path_held.exchange(false, std::memory_order_acquire))
        unlink(held_path);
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
        const process::signals_blocked held(process::ending_signal_set());
        if (path_held.load(std::memory_order_relaxed)) {
            error = EBUSY;  // the handlers know one name only
        } else if ((fd_ = mkstemp(path_.data())) < 0) {
            error = errno;
        } else {
            std::memcpy(held_path, path_.c_str(), path_.size() + 1);
            if (!ending_guard)
                ending_guard.emplace(remove_held);
            path_held.store(true, std::memory_order_release);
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
    const process::signals_blocked held(process::ending_signal_set());
    path_held.store(false, std::memory_order_relaxed);
    if (keepers == 0)
        ending_guard.reset();
    held_ = false;
}

void guarded_temporary::remove()
{
    if (!held_)
        return;
    const process::signals_blocked held(process::ending_signal_set());
    unlink(path_.c_str());
    release();
}

temporary_guards_kept::temporary_guards_kept()
{
    const process::signals_blocked held(process::ending_signal_set());
    ++keepers;
}

temporary_guards_kept::~temporary_guards_kept()
{
    const process::signals_blocked held(process::ending_signal_set());
    if (--keepers == 0 && !path_held.load(std::memory_order_relaxed))
        ending_guard.reset();
}

} // namespace planeview
