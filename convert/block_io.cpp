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

} // namespace planeview::convert
