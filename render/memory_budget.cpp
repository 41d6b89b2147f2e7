#include "render/memory_budget.h"

namespace planeview {

memory_budget::share::share(memory_budget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes)
{
    std::unique_lock lock(budget_.mutex_);
    // In turn, so that a large part is not passed over by smaller ones for ever.
    const std::uint64_t turn = budget_.next_turn_++;
    ++budget_.waiting_;
    budget_.freed_.wait(lock, [&] {
        return budget_.serving_ == turn && (budget_.held_ == 0 || budget_.held_ + bytes_ <= budget_.capacity_);
    });
    --budget_.waiting_;
    ++budget_.serving_;
    budget_.held_ += bytes_;
    lock.unlock();
    budget_.freed_.notify_all();  // the next in turn may fit too
}

memory_budget::share::~share()
{
    {
        const std::lock_guard lock(budget_.mutex_);
        budget_.held_ -= bytes_;
    }
    budget_.freed_.notify_all();
}

std::size_t memory_budget::held() const
{
    const std::lock_guard lock(mutex_);
    return held_;
}

std::size_t memory_budget::waiting() const
{
    const std::lock_guard lock(mutex_);
    return waiting_;
}

memory_budget& whole_photo_budget()
{
    static memory_budget budget(std::size_t{256} << 20);
    return budget;
}

} // namespace planeview
