// Bytes held in memory, read from the front.
#pragma once

#include "render/byte_input.h"

namespace planeview {

class memory_input final : public byte_input {
public:
    explicit memory_input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace planeview
