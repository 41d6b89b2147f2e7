// The process's file mode creation mask, read without changing it.
#pragma once

#include <sys/types.h>

namespace planeview::process {

// The umask, from the "Umask:" line of /proc/self/status (Linux 4.7 and later), which leaves it as it
// is: umask() can only read it by setting it, and another thread creating a file between the setting
// and the putting back would get the wrong mode. Where that line is missing it falls back on umask()
// twice, so call it before any other thread creates files and keep what it says.
mode_t file_creation_mask();

} // namespace planeview::process
