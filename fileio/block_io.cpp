/*
 * Retries reads and writes that a signal interrupts; other failures return with errno still set.
 */
#include "block_io.h"

#include <cerrno>
#include <unistd.h>

namespace convert {

ssize_t read_block(int fd, std::span<std::uint8_t> in)
{
    for (;;) {
        const ssize_t n = ::read(fd, in.data(), in.size());
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool write_all(int fd, std::span<const std::uint8_t> out)
{
    while (!out.empty()) {
        const ssize_t n = ::write(fd, out.data(), out.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is normal: after 3 of 10 bytes, the loop writes the other 7.
        out = out.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace convert
