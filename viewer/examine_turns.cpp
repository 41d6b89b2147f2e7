/*
 * Scoped turns whose constructors wait on one condition variable. Each destructor wakes all
 * waiters, because the two kinds wait for different conditions under the same mutex.
 */
#include "viewer/examine_turns.h"

namespace planeview {

examine_turns::beside::beside(examine_turns& turns) : turns_(turns)
{
    std::unique_lock lock(turns_.mutex_);
    turns_.changed_.wait(lock, [&] { return !turns_.alone_ && turns_.waiting_alone_ == 0; });
    ++turns_.beside_;
}

examine_turns::beside::~beside()
{
    {
        const std::lock_guard lock(turns_.mutex_);
        --turns_.beside_;
    }
    turns_.changed_.notify_all();
}

examine_turns::alone::alone(examine_turns& turns) : turns_(turns)
{
    std::unique_lock lock(turns_.mutex_);
    // Counted before the wait, so that new beside turns hold back already; this predicate ignores
    // the count, so waiting workers do not block each other.
    ++turns_.waiting_alone_;
    turns_.changed_.wait(lock, [&] { return !turns_.alone_ && turns_.beside_ == 0; });
    --turns_.waiting_alone_;
    turns_.alone_ = true;
}

examine_turns::alone::~alone()
{
    {
        const std::lock_guard lock(turns_.mutex_);
        turns_.alone_ = false;
    }
    turns_.changed_.notify_all();
}

} // namespace planeview
