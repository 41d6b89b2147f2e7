// Where a picture's bytes come from: a file for the program, memory for the tests and the web page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace planeview {

class byte_input {
public:
    virtual ~byte_input() = default;
    // Fills out from the input; returns the bytes stored, fewer than out.size() only when the input
    // has ended (or cannot be read further).
    virtual std::size_t read(std::span<std::uint8_t> out) = 0;
};

} // namespace planeview
