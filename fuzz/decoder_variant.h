// The body of a decoder variant: the decoder's source, included by a file that first chose its build
// and defined planeview as the name of a namespace of its own, and a call that runs it from a given
// last value.
#pragma once

#include "fuzz/decoder_variants.h"
// The decoder built once more here, into the namespace that the includer names.
#include "stream/decoder.cpp"  // NOLINT(bugprone-suspicious-include)

namespace planeview::stream {  // the variant's own: planeview is defined by the includer

inline fuzzing::variant_result decode_from(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    decoder variant;
    const std::uint8_t sample = to_stream(last);
    variant.skip(std::span(&sample, 1));
    const auto [consumed, produced] = variant.decode(in, out);
    last = variant.last_value();
    return {consumed, produced};
}

} // namespace planeview::stream
