// The calling thread narrowed to some of the processors it may run on, for a scope: the programs it
// starts meanwhile inherit the narrower mask, as under taskset.
#pragma once

#include <cstddef>
#include <string>

#include <sched.h>

namespace testing_support {

// The processors in the calling thread's affinity mask.
std::size_t allowed_processors();

class narrowed_processors {
public:
    // To the first count of the allowed processors; ok() false (the mask unchanged) when there are
    // fewer or the mask cannot be set.
    explicit narrowed_processors(std::size_t count);
    ~narrowed_processors();
    narrowed_processors(const narrowed_processors&) = delete;
    narrowed_processors& operator=(const narrowed_processors&) = delete;
    bool ok() const { return narrowed_; }

private:
    cpu_set_t before_{};
    bool narrowed_ = false;
};

// The threads a program started, as tests/support/thread_count_shim.c left them in file: 0 when the
// file is missing (none started).
int threads_started(const std::string& file);

} // namespace testing_support
