// Stream to raw samples, a block at a time. The last value crosses block edges in the decoder itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "stream/stream_format.h"

namespace planeview::stream {

struct decode_result {
    std::size_t consumed;  // input bytes taken
    std::size_t produced;  // raw samples written
};

// The ways the decoder has of going through its input, narrowest first: byte by byte, sixteen bytes at
// a time (SSSE3), 64 at a time (AVX-512 with VBMI2). All give the same output.
enum class decoder_path { bytes, ssse3, avx512 };

class decoder {
public:
    // Takes the widest path the processor has.
    decoder();
    // Held to path, which the processor must have (has), for the tests that hold every path to the
    // same output.
    explicit decoder(decoder_path path);
    static bool has(decoder_path path);

    // Output room the decoder needs to take one more input byte, whatever it is: the most that one byte
    // gives is the longest run.
    static constexpr std::size_t min_output = max_run;

    // Decodes from the front of in until in is used up or out has less than min_output bytes left.
    // Samples give their raw value, control bytes nothing, run codes the last value again.
    decode_result decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

    // Takes in as decode would, without writing anything: the decoder is then where decoding in would
    // have left it, so that a copy of it can start on what follows.
    void skip(std::span<const std::uint8_t> in);

    // The raw value of the most recent sample; 0 before the first.
    std::uint8_t last_value() const { return last_value_; }

private:
    using span_function = const std::uint8_t* (*)(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t*& out,
                                                  const std::uint8_t* out_end, unsigned& last);
    span_function span_;
    std::uint8_t last_value_ = 0;
};

} // namespace planeview::stream
