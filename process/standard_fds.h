// Descriptors 0, 1 and 2 kept for standard input, output and error.
#pragma once

#include <sys/stat.h>

namespace planeview::process {

// Opens /dev/null on each of descriptors 0 to 2 that the caller left closed, so that no file, socket or
// pipe opened later takes one of their numbers and has messages written into it. Called first thing.
// Whether all three are open afterwards.
bool reserve_standard_fds();

// Whether descriptor fd (0 to 2) was closed when a reserve function ran: what is written to it then goes
// nowhere.
bool was_closed(int fd);

// As reserve_standard_fds, but each closed descriptor gets an empty anonymous file of its own instead
// of /dev/null (where the system has them), so that a file opened later through /dev/stdout, /dev/fd/1
// or any other path to such a placeholder is known to reach a closed stream: closed_stream_reached.
bool reserve_standard_fds_traceably();

// The stream, "standard input", "standard output" or "standard error", that was closed when
// reserve_standard_fds_traceably ran and whose placeholder the opened file st is; nullptr for any
// other file.
const char* closed_stream_reached(const struct stat& st);

} // namespace planeview::process
