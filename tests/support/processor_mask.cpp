/*
 * Counts and narrows the calling thread's processors, and reads a thread count from a file; the
 * old mask is kept and put back only if narrowing worked.
 */
#include "tests/support/processor_mask.h"

#include <fstream>

namespace testing_support {

std::size_t allowed_processors()
{
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return 0;
    return static_cast<std::size_t>(CPU_COUNT(&mask));
}

narrowed_processors::narrowed_processors(std::size_t count)
{
    if (sched_getaffinity(0, sizeof before_, &before_) != 0 || static_cast<std::size_t>(CPU_COUNT(&before_)) < count)
        return;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    std::size_t taken = 0;
    // Lowest numbers first: from 2, 3 and 5, a count of 2 takes 2 and 3.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &before_)) {
            CPU_SET(cpu, &narrow);
            ++taken;
        }
    // Linux refuses an empty mask, so a count of 0 leaves narrowed_ false.
    narrowed_ = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
}

narrowed_processors::~narrowed_processors()
{
    if (narrowed_)
        sched_setaffinity(0, sizeof before_, &before_);
}

int threads_started(const std::string& file)
{
    std::ifstream in(file);
    int count = 0;
    in >> count;
    return count;
}

} // namespace testing_support
