/*
 * Offers write the unsent rest of the buffer until none is left: if 4 of 10 bytes go out, the next
 * call starts at offset 4 with 6.
 */
#include "process/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace planeview::process {

std::size_t write_all(int fd, const void* data, std::size_t size)
{
    const char* const bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            // Clears what an earlier interrupted call may have left there.
            errno = 0;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace planeview::process
