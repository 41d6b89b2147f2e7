/*
 * Turns raw samples into stream bytes: begin once, encode for each block in order, then finish,
 * with one encoder carrying the row position across blocks.
 */
#include "stream/encoder.h"

#include <algorithm>

#include "stream/stream_format.h"

namespace planeview::stream {

std::size_t encoder::begin(std::span<std::uint8_t> out)
{
    out[0] = start_marker;
    out[1] = row_marker;
    return 2;
}

std::size_t encoder::encode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < in.size()) {
        // Samples up to the end of the current row, converted in one vectorisable loop.
        const std::size_t row_left = row_samples - sample_counter_ % row_samples;
        // With the counter at 250 and 10 samples in, the first pass takes 6 and adds a marker, the
        // second takes 4.
        const std::size_t n = std::min(row_left, in.size() - i);
        for (std::size_t k = 0; k < n; ++k)
            out[o + k] = to_stream(in[i + k]);
        i += n;
        o += n;
        sample_counter_ = static_cast<std::uint16_t>(sample_counter_ + n);
        // n is at least 1 here, so an empty block cannot repeat a marker.
        if (sample_counter_ % row_samples == 0)
            out[o++] = row_marker;
    }
    return o;
}

std::size_t encoder::finish(std::span<std::uint8_t> out)
{
    out[0] = end_marker;
    return 1;
}

} // namespace planeview::stream
