// Raw samples to the stream layout, a block at a time:
//   '@' 'A', every sample as one sample byte with 'A' after every 256th, then 'B'.
// Run codes are never written. The sample counter crosses block edges in the encoder itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "stream/stream_format.h"

namespace planeview::stream {

class encoder {
public:
    // Output room that encode needs for n input samples: one row marker per 256 samples at most.
    static constexpr std::size_t max_output(std::size_t n) { return n + n / row_samples + 1; }

    // Writes the start and first row marker; out holds at least 2 bytes. Returns the bytes written.
    static std::size_t begin(std::span<std::uint8_t> out);
    // Encodes all of in; out holds at least max_output(in.size()) bytes. Returns the bytes written.
    std::size_t encode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
    // Writes the end marker; out holds at least 1 byte. Returns the bytes written.
    static std::size_t finish(std::span<std::uint8_t> out);

private:
    // Samples written so far, modulo 65536; its wrap-around keeps the every-256 rule exact.
    std::uint16_t sample_counter_ = 0;
};

} // namespace planeview::stream
