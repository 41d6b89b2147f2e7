// Block reads on file descriptors, retried across signals (writes: process/write_all.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

namespace planeview::convert {

// Reads up to in.size() bytes; returns the count, 0 at end of file, -1 on an error (errno set).
ssize_t read_block(int fd, std::span<std::uint8_t> in);

// Reads in.size() bytes from offset of a file, fewer at its end or when a read fails; the file's
// offset stays where it was.
struct read_result {
    std::size_t count;  // bytes read
    int error;          // errno of the read that failed after them, or 0
};
read_result read_block_at(int fd, std::span<std::uint8_t> in, off_t offset);

} // namespace planeview::convert
