// The batch workers' turns at examining pictures: side by side, or one alone, for a picture that ran
// out of memory beside the others and is tried again with the whole memory to itself. A worker that
// waits to be alone keeps new pictures from starting, so that it waits only for those under way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace planeview {

class examine_turns {
public:
    // A turn beside the other workers, for as long as it lives.
    class beside {
    public:
        explicit beside(examine_turns& turns);
        ~beside();
        beside(const beside&) = delete;
        beside& operator=(const beside&) = delete;

    private:
        examine_turns& turns_;
    };

    // A turn with no other worker examining, once those under way have ended.
    class alone {
    public:
        explicit alone(examine_turns& turns);
        ~alone();
        alone(const alone&) = delete;
        alone& operator=(const alone&) = delete;

    private:
        examine_turns& turns_;
    };

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t beside_ = 0;         // turns beside under way
    std::size_t waiting_alone_ = 0;  // workers waiting to be alone
    bool alone_ = false;
};

} // namespace planeview
