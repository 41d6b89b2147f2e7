/*
 * Runs the stream coders over hand-written byte cases, random streams and sample files, and
 * compares the results with known bytes, with the plain oracle decode_by_rules or with each other.
 * decode_all and encode_all feed a stream block by block through one coder object, since its state
 * must last from block to block. Tests call them with several block sizes and output rooms, and
 * the bytes must come out the same each time. Random input comes from generators with fixed seeds,
 * so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "stream/decoder.h"
#include "stream/encoder.h"
#include "stream/stream_format.h"
#include "tests/stream/decode_by_rules.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Decodes in blocks of block_size input bytes into an output of out_size, as a program would.
bytes decode_all(const bytes& in, std::size_t block_size = 65536, std::size_t out_size = 4096,
                 planeview::stream::decoder d = {})
{
    bytes result;
    bytes out(out_size);
    for (std::size_t start = 0; start < in.size(); start += block_size) {
        std::span<const std::uint8_t> rest(in.data() + start, std::min(block_size, in.size() - start));
        // One call may stop short of the block's end when out runs out of room, so the same block
        // is offered again from the first byte not yet consumed.
        while (!rest.empty()) {
            const auto r = d.decode(rest, out);
            if (r.consumed == 0) {
                // With at least min_output of room the decoder must take a byte; going on would never end.
                ADD_FAILURE() << "decode took nothing from " << rest.size() << " bytes with " << out_size
                              << " bytes of room";
                return result;
            }
            // Only the first r.produced bytes belong to this call; behind them out may still hold
            // bytes of an earlier one.
            result.insert(result.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.produced));
            rest = rest.subspan(r.consumed);
        }
    }
    return result;
}

bytes encode_all(const bytes& in, std::size_t block_size = 65536)
{
    // One encoder for all blocks: it must carry its place in the row of 256 samples across block
    // borders, or the row markers would move with block_size.
    planeview::stream::encoder e;
    bytes out(2);
    planeview::stream::encoder::begin(out);
    for (std::size_t start = 0; start < in.size(); start += block_size) {
        std::span<const std::uint8_t> block(in.data() + start, std::min(block_size, in.size() - start));
        // max_output is the room to offer, not the length of the result, so piece is cut to what
        // encode returns before it is appended.
        bytes piece(planeview::stream::encoder::max_output(block.size()));
        piece.resize(e.encode(block, piece));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    bytes end(1);
    planeview::stream::encoder::finish(end);
    out.push_back(end[0]);
    return out;
}

bytes repeat(std::uint8_t value, std::size_t n) { return bytes(n, value); }

bytes concat(std::initializer_list<bytes> parts)
{
    bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ByteClasses, EveryValueHasExactlyOneClass)
{
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<std::uint8_t>(c);
        // The three answers add up to 1 only when exactly one holds. With samples pinned below
        // 0x40 and runs from 0x80 by the next two checks, this leaves 0x40 to 0x7F to the control
        // bytes.
        EXPECT_EQ(1, planeview::stream::is_sample(b) + planeview::stream::is_control(b) + planeview::stream::is_run(b)) << c;
        EXPECT_EQ(c < 0x40, planeview::stream::is_sample(b)) << c;
        EXPECT_EQ(c >= 0x80, planeview::stream::is_run(b)) << c;
    }
}

struct run_case {
    std::uint8_t code;
    int count;
};

// GoogleTest calls this to show a failing case; the cast to int prints the code as a number, where
// a std::uint8_t would come out as a character.
void PrintTo(const run_case& c, std::ostream* os) { *os << "code " << int(c.code); }

class RunCount : public ::testing::TestWithParam<run_case> {};

TEST_P(RunCount, LowBitsTimesSixteenWhenBitFourIsSet)
{
    // For 0x93 the low four bits give 3 and bit 4 is set, so the count is 3 * 16 = 48; 0xE3 has
    // bit 4 clear and counts 3.
    EXPECT_EQ(GetParam().count, planeview::stream::run_count(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Codes, RunCount,
                         ::testing::Values(run_case{0x80, 0}, run_case{0x81, 1}, run_case{0x83, 3},
                                           run_case{0x8F, 15}, run_case{0x90, 0}, run_case{0x91, 16},
                                           run_case{0x93, 48}, run_case{0x9F, 240},
                                           // bits 5 and 6 do not count
                                           run_case{0xE3, 3}, run_case{0xA0, 0}, run_case{0xFF, 240},
                                           run_case{0xF1, 16}));

TEST(SampleScaling, RawToStreamDropsTwoBitsAndBack)
{
    for (int v = 0; v < 256; ++v) {
        const auto raw = static_cast<std::uint8_t>(v);
        EXPECT_EQ(v >> 2, planeview::stream::to_stream(raw));
        // The two low bits are lost for good: 255 becomes 63 in the stream and comes back as 252.
        EXPECT_EQ(v & ~3, planeview::stream::to_raw(planeview::stream::to_stream(raw)));
    }
}

struct decode_case {
    const char* what;
    bytes in;
    bytes raw;
};

void PrintTo(const decode_case& c, std::ostream* os) { *os << c.what; }

class Decode : public ::testing::TestWithParam<decode_case> {};

TEST_P(Decode, GivesRawSamples)
{
    EXPECT_EQ(GetParam().raw, decode_all(GetParam().in));
    // The same through one-byte blocks and the smallest output, so state crosses every edge.
    EXPECT_EQ(GetParam().raw, decode_all(GetParam().in, 1, planeview::stream::decoder::min_output));
}

// A sample byte gives its value times 4 and a run repeats the last value: 0x05 gives 20 and 0x83
// three more of it, four in all. The end marker 0x42 does not stop decoding, so a 0x02 behind it
// still gives 8.
INSTANTIATE_TEST_SUITE_P(
    Streams, Decode,
    ::testing::Values(
        decode_case{"sample then run", {0x05, 0x83}, {20, 20, 20, 20}},
        decode_case{"run in units of sixteen", {0x05, 0x93}, concat({{20}, repeat(20, 48)})},
        decode_case{"run before any sample repeats zero", {0x82}, {0, 0}},
        decode_case{"empty runs", {0x05, 0x80, 0x90}, {20}},
        decode_case{"markers skipped", {0x40, 0x41, 0x3F, 0x42}, {252}},
        decode_case{"bytes after the end marker", {0x40, 0x41, 0x01, 0x42, 0x02}, {4, 8}},
        decode_case{"control codes skipped", {0x43, 0x7F, 0x01, 0x5A}, {4}},
        decode_case{"runs keep the last value across markers", {0x0A, 0x84, 0x3F}, {40, 40, 40, 40, 40, 252}},
        decode_case{"run before sample then sample", {0x83, 0x05}, {0, 0, 0, 20}},
        decode_case{"markers only", {0x40, 0x41, 0x42}, {}},
        decode_case{"empty", {}, {}},
        // Long enough for the chunked path, with a marker and a run inside a chunk.
        decode_case{"plain samples then a run",
                    concat({repeat(0x3F, 70), {0x41}, repeat(0x01, 33), {0x9F}}),
                    concat({repeat(252, 70), repeat(4, 33), repeat(4, 240)})}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, and no name twice,
        // so two descriptions must still differ once their other characters are replaced.
        std::string name = info.param.what;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Decode, StopsWhenOutputRoomRunsShortAndResumes)
{
    planeview::stream::decoder d;
    const bytes in(10, 0x9F);  // 10 runs of 240
    // Room for one run but not for a second try: after 240 bytes, min_output - 140 are left, and
    // decode wants at least min_output before it takes another byte.
    bytes out(planeview::stream::decoder::min_output + 100);
    const auto r = d.decode(in, out);
    EXPECT_EQ(1u, r.consumed);  // 240 written, then less than min_output left
    EXPECT_EQ(240u, r.produced);
    // Blocks of 3, 3, 3 and 1 bytes; ten runs of 240 make 2400 bytes, all zero because no sample
    // came before them.
    EXPECT_EQ(bytes(2400, 0), decode_all(in, 3, planeview::stream::decoder::min_output));
}

// Streams of stretches of one kind each (samples, short runs, long runs, control bytes, or anything),
// so that the decoder's groups hold every mixture, a stretch of samples long enough for the chunks.
bytes mixed_stream(std::mt19937& rng, std::size_t size)
{
    bytes in;
    // The size is checked only between stretches, so the stream may end up to 69 bytes longer than
    // asked.
    while (in.size() < size) {
        const unsigned kind = rng() % 5;
        const std::size_t n = rng() % 70 + 1;
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned r = rng();
            // Case 1 alternates samples with runs of 0 to 15, case 2 starts every three bytes with
            // a run of 0 to 240 in steps of 16, and case 3 starts every four with a control byte.
            // The default draws from all 256 values.
            switch (kind) {
            case 0: in.push_back(static_cast<std::uint8_t>(r % 64)); break;
            case 1: in.push_back(static_cast<std::uint8_t>(k % 2 ? 0x80 | (r % 16) : r % 64)); break;
            case 2: in.push_back(static_cast<std::uint8_t>(k % 3 ? r % 64 : 0x90 | (r % 16))); break;
            case 3: in.push_back(static_cast<std::uint8_t>(k % 4 ? r % 64 : 0x40 + r % 64)); break;
            default: in.push_back(static_cast<std::uint8_t>(r)); break;
            }
        }
    }
    return in;
}

TEST(Decode, MixedStreamsAsTheRulesSayWhateverTheBlocksAndRoom)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 20; ++round) {
        const bytes in = mixed_stream(rng, 5000);
        // The oracle's output depends on the input alone, so one expected result serves all three
        // ways of cutting the stream up.
        const bytes expected = planeview::testing_stream::decode_by_rules(in);
        EXPECT_EQ(expected, decode_all(in)) << round;
        EXPECT_EQ(expected, decode_all(in, 17, planeview::stream::decoder::min_output + 15)) << round;
        EXPECT_EQ(expected, decode_all(in, 1, planeview::stream::decoder::min_output)) << round;
    }
}

// Stretches that take each path's ways apart: dense short runs, runs longer than eight and than 16,
// long stretches without a sample, markers among samples.
bytes path_stream(std::mt19937& rng, std::size_t size)
{
    bytes in;
    while (in.size() < size) {
        const unsigned kind = rng() % 5;
        const std::size_t n = rng() % 300 + 1;
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned r = rng();
            // Taken from higher bits than the choice in case 0, which reads the lowest two: with r
            // % 64 here, a nonzero r % 4 would keep samples such as 0, 4 and 8 from ever being
            // drawn.
            const unsigned sample = (r >> 8) % 64;
            // Cases 0 and 1 mix samples with runs of up to 8 and up to 15. In case 2 about four
            // bytes in five are run codes of any kind, and in case 3 about 99 in 100 are runs of 0
            // to 7, so the last sample can lie far back.
            switch (kind) {
            case 0: in.push_back(static_cast<std::uint8_t>(r % 4 ? sample : 0x80 | (r >> 16) % 9)); break;
            case 1: in.push_back(static_cast<std::uint8_t>(r % 3 ? sample : 0x80 | (r >> 16) % 16)); break;
            case 2: in.push_back(static_cast<std::uint8_t>(r % 5 ? 0x80 | (r >> 16) % 128 : sample)); break;
            case 3: in.push_back(static_cast<std::uint8_t>(r % 100 ? 0x80 | (r >> 16) % 8 : sample)); break;
            default: in.push_back(static_cast<std::uint8_t>(r % 50 ? sample : 0x41)); break;
            }
        }
    }
    return in;
}

// Every path the processor has gives what the rules give, whatever the blocks and the room.
TEST(Decode, EveryPathGivesWhatTheRulesGive)
{
    using planeview::stream::decoder;
    using planeview::stream::decoder_path;
    for (const decoder_path path : {decoder_path::bytes, decoder_path::ssse3, decoder_path::avx512}) {
        SCOPED_TRACE(static_cast<int>(path));
        if (!decoder::has(path))
            continue;
        // Seeded afresh for each path, so every path decodes the same 20 streams.
        std::mt19937 rng(31);
        for (int round = 0; round < 20; ++round) {
            const bytes in = round % 2 ? path_stream(rng, 6000) : mixed_stream(rng, 6000);
            const bytes expected = planeview::testing_stream::decode_by_rules(in);
            // The room sets how much a call takes at once (min_output a byte): room for whole inputs, for
            // a few blocks of 64 bytes, and for one byte.
            EXPECT_EQ(expected, decode_all(in, 65536, in.size() * decoder::min_output, decoder(path))) << round;
            EXPECT_EQ(expected, decode_all(in, 1000, 200 * decoder::min_output + 7, decoder(path))) << round;
            EXPECT_EQ(expected, decode_all(in, 1, decoder::min_output, decoder(path))) << round;
        }
    }
    // Paths the processor lacks are passed over above; this makes sure that at least the bytes
    // path was really tried.
    EXPECT_TRUE(decoder::has(decoder_path::bytes));
}

// Given exactly min_output bytes of room an input byte, no path writes past the room, even when the
// input's runs fill every byte of it: the wide stores of short output stay inside.
TEST(Decode, EveryPathKeepsInsideItsRoom)
{
    using planeview::stream::decoder;
    using planeview::stream::decoder_path;
    const bytes longest = repeat(0x9F, 64);
    // The lengths are 64, 192, 64, 64 and 128, all whole multiples of 64. The last three break up
    // the longest runs with a control byte or shorter runs near an end.
    const bytes cases[] = {
        longest,
        repeat(0x9F, 192),
        concat({repeat(0x9F, 63), {0x41}}),
        concat({repeat(0x9F, 56), {0x9C, 0x8F}, repeat(0x9F, 6)}),
        concat({{0x85}, repeat(0x9F, 127)}),
    };
    // 0xEE is 238, no multiple of 4, so no decoded value equals it and a sample or run written too
    // far shows.
    constexpr std::uint8_t untouched = 0xEE;
    for (const decoder_path path : {decoder_path::bytes, decoder_path::ssse3, decoder_path::avx512}) {
        if (!decoder::has(path))
            continue;
        for (std::size_t c = 0; c < std::size(cases); ++c) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", case " << c);
            const bytes& in = cases[c];
            decoder d(path);
            bytes first(decoder::min_output);
            // Gives the decoder a last value of 0x21 * 4 = 132, so the runs that follow repeat
            // something other than the zero it starts with.
            ASSERT_EQ(1U, d.decode(bytes{0x21}, first).produced);
            const std::size_t room = in.size() * decoder::min_output;
            // The 256 bytes behind the room are real memory that decode is not told of, so a store
            // past the room lands there and can be seen instead of hitting foreign memory.
            bytes out(room + 256, untouched);
            const auto r = d.decode(in, std::span(out).first(room));
            EXPECT_EQ(in.size(), r.consumed);
            const bytes expected = planeview::testing_stream::decode_by_rules(concat({{0x21}, in}));
            // The oracle also decodes the leading 0x21, whose one byte went to first, so that byte
            // is left out here.
            EXPECT_EQ(bytes(expected.begin() + 1, expected.end()),
                      bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.produced)));
            EXPECT_EQ(repeat(untouched, 256), bytes(out.begin() + static_cast<std::ptrdiff_t>(room), out.end()));
        }
    }
}

// A copy of the decoder that skipped a stream's start decodes the rest as the whole would: the start
// state a piece decoded apart takes, wherever the stream is cut (inside runs, after control bytes).
TEST(Decode, SkippedStartLeavesTheStateDecodingItWouldHave)
{
    std::mt19937 rng(29);
    bytes in = mixed_stream(rng, 3000);
    // Some ten of the cuts below fall in this stretch, where skip must find the last sample far
    // back from the cut.
    in.insert(in.begin() + 1500, 400, 0x83);  // a stretch without a sample
    const bytes whole = planeview::testing_stream::decode_by_rules(in);
    for (std::size_t cut = 0; cut <= in.size(); cut += 37) {
        const std::span<const std::uint8_t> start(in.data(), cut);
        const std::span<const std::uint8_t> rest(in.data() + cut, in.size() - cut);
        planeview::stream::decoder skipped;
        skipped.skip(start);
        // How much of whole belongs to the skipped start: a start of 0x05 0x83 would give 4 bytes,
        // and the rest must then match whole from index 4 on.
        const std::size_t start_output = planeview::testing_stream::decode_by_rules(bytes(start.begin(), start.end())).size();
        // One min_output more than the rest needs, so a single call can take all of it, and out is
        // not empty when the rest is.
        bytes out(rest.size() * planeview::stream::decoder::min_output + planeview::stream::decoder::min_output);
        const auto r = skipped.decode(rest, out);
        ASSERT_EQ(rest.size(), r.consumed) << cut;
        out.resize(r.produced);
        EXPECT_EQ(bytes(whole.begin() + static_cast<std::ptrdiff_t>(start_output), whole.end()), out) << "cut at " << cut;
    }
}

// A file that cannot be opened gives an empty result and no error, so callers must check for that.
bytes read_sample(const char* name)
{
    std::ifstream f(std::string(SAMPLES_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(Decode, RunCodedSampleGivesThePictureOfItsRunFreeTwin)
{
    const bytes runs = read_sample("camera-runs.vis");
    const bytes plain = read_sample("camera.vis");
    ASSERT_FALSE(runs.empty());
    ASSERT_FALSE(plain.empty());
    const bytes picture = decode_all(plain);
    // Pins the picture's size, as two streams that both decoded to nothing would also compare
    // equal.
    ASSERT_EQ(57600u, picture.size());
    EXPECT_EQ(picture, decode_all(runs));
    EXPECT_EQ(picture, decode_all(runs, 1000, planeview::stream::decoder::min_output + 1));
}

TEST(Encode, Layouts)
{
    // Two opening bytes and one end byte frame even an empty stream. Samples lose two bits, so
    // 0xFF, 0x80 and 0x03 become 0x3F, 0x20 and 0x00. The 256th sample brings its row marker at
    // once, whether or not another sample follows.
    EXPECT_EQ((bytes{0x40, 0x41, 0x42}), encode_all({}));
    EXPECT_EQ((bytes{0x40, 0x41, 0x3F, 0x20, 0x00, 0x42}), encode_all({0xFF, 0x80, 0x03}));
    EXPECT_EQ(concat({{0x40, 0x41}, repeat(0x20, 256), {0x41, 0x42}}), encode_all(repeat(0x80, 256)));
    EXPECT_EQ(concat({{0x40, 0x41}, repeat(0x20, 256), {0x41, 0x20, 0x42}}), encode_all(repeat(0x80, 257)));
}

TEST(Encode, RowMarkerAfterEvery256thSampleWhateverTheBlocks)
{
    std::mt19937 rng(7);
    bytes raw(256 * 300 + 77);
    for (auto& b : raw)
        b = static_cast<std::uint8_t>(rng());
    const bytes whole = encode_all(raw);
    // 300 full rows of 256 samples and a marker, 77 samples of an unfinished row, and the 3
    // framing bytes.
    ASSERT_EQ(257 * 300 + 77 + 3, whole.size());
    for (std::size_t block : {1, 255, 256, 257, 1000})
        EXPECT_EQ(whole, encode_all(raw, block)) << block;
    // Index 1 holds the opening 0x41, and each row adds 257 bytes: the first row's samples lie at
    // 2 to 257 and its marker at 258.
    for (std::size_t row = 1; row <= 300; ++row)
        EXPECT_EQ(0x41, whole[1 + row * 257]) << row;
}

TEST(RoundTrip, DecodeOfEncodeClearsTheTwoLowBits)
{
    std::mt19937 rng(11);
    // 255 to 257 lie around the end of a row, and 100000 is more than one default block of 65536
    // bytes.
    for (std::size_t size : {0, 1, 255, 256, 257, 100000}) {
        bytes raw(size);
        for (auto& b : raw)
            b = static_cast<std::uint8_t>(rng());
        bytes expected = raw;
        for (auto& b : expected)
            b &= 0xFC;
        EXPECT_EQ(expected, decode_all(encode_all(raw))) << size;
    }
}

} // namespace
