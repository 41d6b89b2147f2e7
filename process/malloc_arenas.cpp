/*
 * Caps malloc at one arena where M_ARENA_MAX exists, otherwise does nothing.
 */
#include "process/malloc_arenas.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace planeview::process {

void share_one_malloc_arena()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace planeview::process
