// Choices drawn from the fuzzer's bytes one at a time, for the targets that build their input from a
// grammar: the fuzzer then mutates the structure itself. A source used up gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzzing {

class byte_source {
public:
    explicit byte_source(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool empty() const { return bytes_.empty(); }
    std::uint8_t byte()
    {
        if (bytes_.empty())
            return 0;
        const std::uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    // A number from 0 to n - 1.
    std::size_t below(std::size_t n) { return byte() % n; }
    // A character of options.
    char one_of(std::string_view options) { return options[below(options.size())]; }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace fuzzing
