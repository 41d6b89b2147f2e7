// Whole-block reads and writes on file descriptors, retried across signals and short writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

namespace planeview::convert {

// Reads up to in.size() bytes; returns the count, 0 at end of file, -1 on an error (errno set).
ssize_t read_block(int fd, std::span<std::uint8_t> in);

// Writes all of out; returns the bytes written, fewer than out.size() only on an error (errno set).
std::size_t write_all(int fd, std::span<const std::uint8_t> out);

} // namespace planeview::convert
