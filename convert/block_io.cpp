#include "convert/block_io.h"

#include <cerrno>
#include <unistd.h>

namespace planeview::convert {

ssize_t read_block(int fd, std::span<std::uint8_t> in)
{
    for (;;) {
        const ssize_t n = ::read(fd, in.data(), in.size());
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

std::size_t write_all(int fd, std::span<const std::uint8_t> out)
{
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(fd, out.data() + written, out.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    return written;
}

} // namespace planeview::convert
