// Descriptors 0, 1 and 2 kept for standard input, output and error.
#pragma once

namespace process {

// Opens /dev/null on each of descriptors 0 to 2 that the caller left closed, so that no file, socket or
// pipe opened later takes one of their numbers and has messages written into it. Called first thing.
// Whether all three are open afterwards.
bool reserve_standard_fds();

} // namespace process
