// The reading rules of a stream file one byte at a time, as plainly as they can be written: the oracle
// that the block decoder and the stream row source are checked against. A sample gives itself times
// 4, a control byte nothing, a run code the last value its count of times more (the count's low four
// bits, times 16 when bit 4 is set).
#pragma once

#include <cstdint>
#include <vector>

namespace planeview::testing_stream {

inline std::vector<std::uint8_t> decode_by_rules(const std::vector<std::uint8_t>& in)
{
    std::vector<std::uint8_t> out;
    std::uint8_t last = 0;
    for (const std::uint8_t c : in) {
        if (c < 0x40) {
            last = static_cast<std::uint8_t>(c * 4);
            out.push_back(last);
        } else if (c >= 0x80) {
            const int n = (c & 0x0F) * ((c & 0x10) ? 16 : 1);
            out.insert(out.end(), static_cast<std::size_t>(n), last);
        }
    }
    return out;
}

} // namespace planeview::testing_stream
