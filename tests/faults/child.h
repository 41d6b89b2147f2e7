// Starting a built program with its standard streams and signals set up by the test, and waiting for it
// with a time limit, so that a program that hangs fails the test instead of stopping it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/eventually.h"

namespace faults {

struct ending {
    int status = -1;  // exit status, or -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
};

// Forks, runs in_child in the child (redirections, signal dispositions, a new session) and executes
// args[0] with args. A failure in the child before the program runs ends it with status 127.
pid_t start(const std::vector<std::string>& args, const std::function<void()>& in_child);

// Waits up to seconds for pid to end. If it is still running then, it is killed, reaped, and the
// result is empty.
std::optional<ending> wait_for(pid_t pid, double seconds);

using testing_support::eventually;

} // namespace faults
