// Whether two names or descriptors lead to one file, so that writing the one would destroy the other.
#pragma once

#include <sys/stat.h>

namespace planeview::convert {

// The same file of any kind (regular file, FIFO, directory, ...): same device and inode. Two nodes of
// one block device count as the same. Character devices never do: a terminal or /dev/null may be
// read and written at once without harm.
bool same_file(const struct stat& a, const struct stat& b);

} // namespace planeview::convert
