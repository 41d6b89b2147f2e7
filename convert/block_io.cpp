/*
 * Wraps read and pread so that an interrupting signal only causes another try: read_block returns
 * after one completed call, possibly short, while read_block_at goes on until the span is full,
 * the file ends or a read fails.
 */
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

read_result read_block_at(int fd, std::span<std::uint8_t> in, off_t offset)
{
    std::size_t done = 0;
    while (done < in.size()) {
        const ssize_t n = ::pread(fd, in.data() + done, in.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // What was read before the error still counts.
        if (n < 0)
            return {done, errno};
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return {done, 0};
}

} // namespace planeview::convert
