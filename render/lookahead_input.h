// An input whose first bytes can be looked at before they are read, so that the kind of a picture can
// be told from its start on any input, a pipe included, without seeking.
#pragma once

#include <array>

#include "render/byte_input.h"

namespace planeview {

class lookahead_input final : public byte_input {
public:
    static constexpr std::size_t most_peeked = 32;

    explicit lookahead_input(byte_input& input) : input_(input) {}

    // The first n bytes of the input (fewer when it is shorter), n up to most_peeked. Only before the
    // first read; they are read again afterwards.
    std::span<const std::uint8_t> peek(std::size_t n);

    std::size_t read(std::span<std::uint8_t> out) override;

private:
    byte_input& input_;
    std::array<std::uint8_t, most_peeked> held_{};
    std::size_t held_count_ = 0;
    std::size_t held_at_ = 0;
    bool ended_ = false;  // the input gave fewer bytes than peek asked for
};

} // namespace planeview
