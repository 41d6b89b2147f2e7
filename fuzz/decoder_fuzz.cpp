// The stream decoder against a byte-by-byte reference decoder, whatever the split of the input into
// blocks and of the output into rooms: its widest path and each narrower one the processor has, held
// to it; the same for the decoder built without vector code and with the WebAssembly build's helper
// (fuzz/decoder_variants.h), which the vector paths here never run.
// Input: a four-byte split seed, then the stream bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <vector>

#include "fuzz/block_split.h"
#include "fuzz/decoder_variants.h"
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

// Decodes input block by block, with rooms from split, through decode (in, out) -> {consumed, produced}.
template <typename Decode>
std::vector<std::uint8_t> decode_in_blocks(std::span<const std::uint8_t> input, fuzzing::block_split split, Decode decode)
{
    constexpr std::size_t min_output = stream::decoder::min_output;
    std::vector<std::uint8_t> decoded;
    while (!input.empty()) {
        std::span<const std::uint8_t> block = input.first(std::min(split.size(), input.size()));
        input = input.subspan(block.size());
        while (!block.empty()) {
            // A room of exactly its size, so that a write past it is caught; sometimes too small. The
            // decoder takes one input byte for each min_output of room: rooms of many of them let the
            // 16- and 32-byte paths run.
            const std::size_t room = min_output * (1 + split.below(48)) + split.below(300) -
                                     (split.below(8) == 0 ? split.below(min_output) + 1 : 0);
            std::vector<std::uint8_t> out(room);
            const auto [consumed, produced] = decode(block, std::span<std::uint8_t>(out));
            require(consumed <= block.size() && produced <= room, "result beyond its spans");
            if (room < min_output) {
                require(consumed == 0 && produced == 0, "decoded into less than min_output");
                continue;
            }
            require(consumed > 0, "no progress with min_output room");
            require(consumed == block.size() || room - produced < min_output, "stopped early with room left");
            decoded.insert(decoded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
            block = block.subspan(consumed);
        }
    }
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    const fuzzing::block_split split(input);
    std::uint8_t last = 0;
    const std::vector<std::uint8_t> expected = reference_decode(input, last);

    stream::decoder decoder;
    const auto decoded = decode_in_blocks(input, split, [&](auto in, auto out) {
        const auto [consumed, produced] = decoder.decode(in, out);
        return std::pair{consumed, produced};
    });
    require(expected == decoded, "output differs from the reference");
    require(decoder.last_value() == last, "last value differs from the reference");
    // The empty input is taken as it is.
    std::vector<std::uint8_t> out(stream::decoder::min_output);
    const auto [consumed, produced] = decoder.decode({}, out);
    require(consumed == 0 && produced == 0, "empty input gave output");

    // Each narrower path this processor has, held to it: the widest one leaves them only the ends of
    // its blocks.
    for (const auto path : {stream::decoder_path::bytes, stream::decoder_path::ssse3}) {
        if (!stream::decoder::has(path))
            continue;
        stream::decoder held(path);
        const auto held_decoded = decode_in_blocks(input, split, [&](auto in, auto out) {
            const auto [consumed, produced] = held.decode(in, out);
            return std::pair{consumed, produced};
        });
        require(held_decoded == expected, "a narrower path's output differs from the reference");
        require(held.last_value() == last, "a narrower path's last value differs from the reference");
    }

    for (const auto variant : {fuzzing::decode_portable, fuzzing::decode_wasm_helper}) {
        std::uint8_t variant_last = 0;
        const auto variant_decoded = decode_in_blocks(input, split, [&](auto in, auto out) {
            const auto [consumed, produced] = variant(variant_last, in, out);
            return std::pair{consumed, produced};
        });
        require(variant_decoded == expected, "a variant's output differs from the reference");
        require(variant_last == last, "a variant's last value differs from the reference");
    }
    return 0;
}
