#include "tests/support/reader_wait.h"

#include <chrono>
#include <fstream>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/support/eventually.h"

namespace testing_support {

namespace {

// Short: a reader of a partial key waits only 50 ms for the rest.
constexpr std::chrono::milliseconds poll_interval{1};

// The value of field name ("State", "voluntary_ctxt_switches") in the thread's status file.
std::string status_field(pid_t thread, const std::string& name)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) {
            const std::size_t value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    return {};
}

} // namespace

pid_t current_thread() { return gettid(); }

bool watched_reader::idle() const
{
    int queued = -1;
    return status_field(thread_, "State").starts_with("S") && ioctl(slave_, FIONREAD, &queued) == 0 &&
           queued == 0;
}

long watched_reader::wakes() const
{
    const std::string count = status_field(thread_, "voluntary_ctxt_switches");
    return count.empty() ? -1 : std::stol(count);
}

bool watched_reader::await_idle(double seconds) const
{
    return eventually([this] { return idle(); }, seconds, poll_interval);
}

bool watched_reader::type_and_await_taken(const std::function<void()>& type, double seconds) const
{
    if (!await_idle(seconds))
        return false;
    // Asleep with nothing to read, the reader wakes only for what is typed now; each time it goes to
    // sleep again counts one voluntary switch.
    const long before = wakes();
    type();
    return eventually([&] { return wakes() > before && idle(); }, seconds, poll_interval);
}

} // namespace testing_support
