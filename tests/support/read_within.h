// Reading what another process writes to a descriptor (a pseudo-terminal's master side), with a bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace testing_support {

// What fd gives until want bytes have come, it ends, or limit has passed; fewer bytes than want when
// the bound or the end came first.
std::string read_within(int fd, std::size_t want, std::chrono::milliseconds limit);

} // namespace testing_support
