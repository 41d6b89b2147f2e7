// The stream decoder against a byte-by-byte reference decoder, whatever the split of the input into
// blocks and of the output into rooms. Input: a four-byte split seed, then the stream bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <vector>

#include "fuzz/block_split.h"
#include "stream/decoder.h"

namespace {

namespace stream = planeview::stream;

// The reading rules, one byte at a time: samples times 4, control bytes nothing, run codes the last
// value n more times (low four bits, times 16 with bit 4).
std::vector<std::uint8_t> reference_decode(std::span<const std::uint8_t> in, std::uint8_t& last)
{
    std::vector<std::uint8_t> out;
    last = 0;
    for (const std::uint8_t c : in) {
        if (c <= 0x3F) {
            last = static_cast<std::uint8_t>(c * 4);
            out.push_back(last);
        } else if (c >= 0x80) {
            int n = c & 0x0F;
            if (c & 0x10)
                n *= 16;
            out.insert(out.end(), static_cast<std::size_t>(n), last);
        }
    }
    return out;
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "decoder_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    fuzzing::block_split split(input);
    const std::span<const std::uint8_t> stream_bytes = input;

    planeview::stream::decoder decoder;
    std::vector<std::uint8_t> decoded;
    while (!input.empty()) {
        std::span<const std::uint8_t> block = input.first(std::min(split.size(), input.size()));
        input = input.subspan(block.size());
        while (!block.empty()) {
            // A room of exactly its size, so that a write past it is caught; sometimes too small.
            const std::size_t room = planeview::stream::decoder::min_output + split.below(300) -
                                     (split.below(8) == 0 ? split.below(planeview::stream::decoder::min_output) + 1 : 0);
            std::vector<std::uint8_t> out(room);
            const auto [consumed, produced] = decoder.decode(block, out);
            require(consumed <= block.size() && produced <= room, "result beyond its spans");
            if (room < planeview::stream::decoder::min_output) {
                require(consumed == 0 && produced == 0, "decoded into less than min_output");
                continue;
            }
            require(consumed > 0, "no progress with min_output room");
            require(consumed == block.size() || room - produced < planeview::stream::decoder::min_output,
                    "stopped early with room left");
            decoded.insert(decoded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
            block = block.subspan(consumed);
        }
    }

    std::uint8_t last = 0;
    require(reference_decode(stream_bytes, last) == decoded, "output differs from the reference");
    require(decoder.last_value() == last, "last value differs from the reference");
    // The empty input is taken as it is.
    std::vector<std::uint8_t> out(planeview::stream::decoder::min_output);
    const auto [consumed, produced] = decoder.decode({}, out);
    require(consumed == 0 && produced == 0, "empty input gave output");
    return 0;
}
