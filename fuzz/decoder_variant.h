// The body of a decoder variant: the decoder's source, included by a file that first chose its build
// and defined planeview as the name of a namespace of its own, and a call that runs it from a given
// last value.
#pragma once

#include "fuzz/decoder_variants.h"
#include "stream/decoder.cpp"

namespace fuzzing {
namespace {

variant_result decode_variant(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    namespace stream = planeview::stream;  // the variant's own
    stream::decoder decoder;
    const std::uint8_t sample = stream::to_stream(last);
    decoder.skip(std::span(&sample, 1));
    const auto [consumed, produced] = decoder.decode(in, out);
    last = decoder.last_value();
    return {consumed, produced};
}

} // namespace
} // namespace fuzzing
