/*
 * Polls a condition until it holds or the time is up, sleeping between tries.
 */
#include "tests/support/eventually.h"

#include <thread>

namespace testing_support {

bool eventually(const std::function<bool()>& condition, double seconds, std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition())
            return true;
        // Looked at after the condition, so even zero seconds gives it one try.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

} // namespace testing_support
