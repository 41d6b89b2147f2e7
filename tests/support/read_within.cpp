/*
 * Gathers bytes from a descriptor until enough have come, time is up or reading ends.
 */
#include "tests/support/read_within.h"

#include <poll.h>
#include <unistd.h>

namespace testing_support {

std::string read_within(int fd, std::size_t want, std::chrono::milliseconds limit)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < want) {
        // Rounded up, so a last fraction of a millisecond still waits instead of counting as none.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        char bytes[4096];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0)
            break;
        // May go past want, as a read takes whatever is there.
        got.append(bytes, static_cast<std::size_t>(n));
    }
    return got;
}

} // namespace testing_support
