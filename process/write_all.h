// Writing a whole buffer to a file descriptor: again after a signal and after a short write.
#pragma once

#include <cstddef>
#include <string_view>

namespace planeview::process {

// Writes size bytes from data to fd; returns the bytes written, fewer than size only when a write failed
// (errno tells why) or wrote nothing (errno 0). Async-signal-safe: it calls write alone, so that the
// signal handlers that restore a terminal use it too.
std::size_t write_all(int fd, const void* data, std::size_t size);

inline std::size_t write_all(int fd, std::string_view text) { return write_all(fd, text.data(), text.size()); }

} // namespace planeview::process
