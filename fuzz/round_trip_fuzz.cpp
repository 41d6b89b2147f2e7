// Encode then decode: the stream has the layout '@' 'A', samples with 'A' after every 256th counted
// from the start of the picture, 'B'; decoding it gives the input with the two low bits of every byte
// cleared. Input: a four-byte split seed, then the raw samples. Some seeds put a long run of samples
// first (not checked byte by byte), so that the 16-bit sample counter wraps around during the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/block_split.h"
#include "stream/decoder.h"
#include "stream/encoder.h"

namespace {

namespace stream = planeview::stream;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "round_trip_fuzz: %s\n", what);
        std::abort();
    }
}

// Encodes all of raw in blocks of the split's sizes, each into an output of exactly max_output room.
std::vector<std::uint8_t> encode_blocks(planeview::stream::encoder& encoder, std::span<const std::uint8_t> raw,
                                        fuzzing::block_split& split)
{
    std::vector<std::uint8_t> encoded;
    while (!raw.empty()) {
        const auto block = raw.first(std::min(split.size(), raw.size()));
        raw = raw.subspan(block.size());
        std::vector<std::uint8_t> out(planeview::stream::encoder::max_output(block.size()));
        const std::size_t n = encoder.encode(block, out);
        require(n <= out.size(), "encoded beyond max_output");
        encoded.insert(encoded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return encoded;
}

std::vector<std::uint8_t> decode_blocks(std::span<const std::uint8_t> in, fuzzing::block_split& split)
{
    planeview::stream::decoder decoder;
    std::vector<std::uint8_t> decoded;
    while (!in.empty()) {
        std::vector<std::uint8_t> out(planeview::stream::decoder::min_output + split.below(1000));
        const auto [consumed, produced] = decoder.decode(in.first(std::min(split.size(), in.size())), out);
        require(consumed > 0, "decoder made no progress");
        decoded.insert(decoded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
        in = in.subspan(consumed);
    }
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> raw(data, size);
    fuzzing::block_split split(raw);

    planeview::stream::encoder encoder;
    std::vector<std::uint8_t> begin(2);
    require(planeview::stream::encoder::begin(begin) == 2 && begin[0] == 0x40 && begin[1] == 0x41, "bad start markers");

    // Samples before the checked ones: 0 most of the time, else up to just over 65536.
    const std::size_t before = split.below(16) == 0 ? split.below(70000) : 0;
    const std::vector<std::uint8_t> lead(before, 0x55);
    std::vector<std::uint8_t> lead_out(planeview::stream::encoder::max_output(before));
    require(encoder.encode(lead, lead_out) == before + before / 256, "lead-in has the wrong length");

    const std::vector<std::uint8_t> encoded = encode_blocks(encoder, raw, split);
    std::vector<std::uint8_t> end(1);
    require(planeview::stream::encoder::finish(end) == 1 && end[0] == 0x42, "bad end marker");

    // The layout, byte by byte, with the sample count taken from the start of the picture.
    std::vector<std::uint8_t> expected;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        expected.push_back(static_cast<std::uint8_t>(raw[k] >> 2));
        if ((before + k + 1) % 256 == 0)
            expected.push_back(0x41);
    }
    require(encoded == expected, "stream differs from the layout");
    if (before == 0)
        require(2 + encoded.size() + 1 == raw.size() + raw.size() / 256 + 3, "length is not n + n/256 + 3");

    std::vector<std::uint8_t> whole(begin);
    whole.insert(whole.end(), encoded.begin(), encoded.end());
    whole.push_back(end[0]);
    const std::vector<std::uint8_t> decoded = decode_blocks(whole, split);
    require(decoded.size() == raw.size(), "round trip changed the length");
    for (std::size_t k = 0; k < raw.size(); ++k)
        require(decoded[k] == (raw[k] & 0xFC), "round trip changed a sample beyond its low two bits");
    return 0;
}
