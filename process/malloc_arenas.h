// The C library's allocator, told to keep one heap for all threads. glibc gives each new thread that
// allocates an arena of its own, reserving 64 MiB of address space for it: under a limit on address
// space (ulimit -v), a few idle arenas leave no room for a photo held whole, and the room left would
// shrink with every thread added.
#pragma once

namespace planeview::process {

// Before threads start; nothing where the C library has no such arenas.
void share_one_malloc_arena();

} // namespace planeview::process
