// Block sizes for the fuzz targets, drawn from a seed at the front of the input, so that one input
// always splits the same way and the fuzzer can vary the split along with the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace fuzzing {

class block_split {
public:
    // Takes the first four bytes of data (fewer when it is shorter) as the seed.
    explicit block_split(std::span<const std::uint8_t>& data)
    {
        for (int k = 0; k < 4 && !data.empty(); ++k) {
            state_ = state_ << 8 | data.front();
            data = data.subspan(1);
        }
        state_ = state_ * 2654435761u | 1;  // odd: xorshift never leaves zero
        // Some inputs use tiny blocks, some large, so both block-edge handling and fast paths run.
        static constexpr std::size_t limits[] = {1, 2, 7, 33, 64, 257, 1000, 70000};
        limit_ = limits[next() % std::size(limits)];
    }

    // A size from 1 to the input's limit.
    std::size_t size() { return 1 + next() % limit_; }
    // A number from 0 to n - 1.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t state_ = 0;
    std::size_t limit_ = 1;
};

} // namespace fuzzing
