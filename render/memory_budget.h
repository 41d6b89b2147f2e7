// A number of bytes that threads share for their largest allocations: each takes its part before
// allocating and gives it back after, waiting while the others hold too much, so that the memory in
// use at once stays within the budget however many threads there are. Parts are granted in the order
// asked for; one larger than the whole budget when nothing else is held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace planeview {

class memory_budget {
public:
    explicit memory_budget(std::size_t bytes) : capacity_(bytes) {}
    memory_budget(const memory_budget&) = delete;
    memory_budget& operator=(const memory_budget&) = delete;

    // bytes of the budget, taken on construction (waiting for them) and given back on destruction.
    class share {
    public:
        share(memory_budget& budget, std::size_t bytes);
        ~share();
        share(const share&) = delete;
        share& operator=(const share&) = delete;

    private:
        memory_budget& budget_;
        std::size_t bytes_;
    };

    std::size_t capacity() const { return capacity_; }
    // The bytes held now, and the threads waiting for theirs.
    std::size_t held() const;
    std::size_t waiting() const;

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t held_ = 0;
    std::size_t waiting_ = 0;
    std::uint64_t next_turn_ = 0;  // of the next part asked for
    std::uint64_t serving_ = 0;    // the turn granted next
};

// The process's budget for photos decoded whole (interlaced PNGs): 256 MiB.
memory_budget& whole_photo_budget();

} // namespace planeview
