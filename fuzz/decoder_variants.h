// The stream decoder built twice more beside the one the programs use, each in a namespace of its own:
// without vector code (the byte loops, as a processor without SSSE3 or SIMD runs them), and with the
// WebAssembly build's helper compiled for this processor. The fuzz target runs all of them on the same
// input. Each call decodes as stream::decoder::decode would, from last, the raw value of the most recent
// sample, which it updates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzing {

struct variant_result {
    std::size_t consumed;
    std::size_t produced;
};

variant_result decode_portable(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
variant_result decode_wasm_helper(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

} // namespace fuzzing
