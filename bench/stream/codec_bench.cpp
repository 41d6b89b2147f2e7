// The converters' inner loops on in-memory blocks, without I/O.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "stream/decoder.h"
#include "stream/encoder.h"

namespace {

// 131072 bytes, the size of the blocks that the converters read.
constexpr std::size_t block = std::size_t{128} * 1024;

std::vector<std::uint8_t> random_raw(std::size_t n)
{
    // The fixed seed gives the same bytes on every run, so that timings of different builds
    // compare.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// Builds a whole stream in memory. n is the running end of the output: begin, encode and finish
// each write behind the bytes of the step before, so their order matters, and the resize cuts off
// the unused tail.
std::vector<std::uint8_t> encoded(const std::vector<std::uint8_t>& raw)
{
    // cppcheck sees no assignment to an object that its constructor sets up.
    // cppcheck-suppress unassignedVariable
    planeview::stream::encoder e;
    std::vector<std::uint8_t> out(planeview::stream::encoder::max_output(raw.size()) + 3);
    std::size_t n = planeview::stream::encoder::begin(out);
    n += e.encode(raw, std::span(out).subspan(n));
    n += planeview::stream::encoder::finish(std::span(out).subspan(n));
    out.resize(n);
    return out;
}

void BM_encode(benchmark::State& state)
{
    const auto raw = random_raw(block);
    std::vector<std::uint8_t> out(planeview::stream::encoder::max_output(block));
    // One encoder serves all iterations, so its state carries over from block to block and its
    // construction is not timed.
    planeview::stream::encoder e;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.encode(raw, out));
        // Makes the compiler treat the bytes in out as read, or it could drop the stores that are
        // being measured.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block));
}

// Stream files as rawtovis writes them: samples with a row marker every 257 bytes.
void BM_decode_samples(benchmark::State& state)
{
    const auto in = encoded(random_raw(block));
    std::vector<std::uint8_t> out(std::size_t{512} * 1024);
    planeview::stream::decoder d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.decode(in, out));
        benchmark::ClobberMemory();
    }
    // The rate counts encoded bytes, markers included, so it is not directly comparable with the
    // rate of BM_encode, which counts raw ones.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// Mixed samples and short runs: the byte-by-byte path.
void BM_decode_runs(benchmark::State& state)
{
    std::mt19937 rng(9);
    std::vector<std::uint8_t> in(block);
    // Even places hold samples from 0 to 63, odd ones codes from 0x80 to 0x83, so no two samples
    // stand side by side.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i % 2 ? 0x80 | (rng() % 4) : rng() % 64);
    std::vector<std::uint8_t> out(block * 3);
    planeview::stream::decoder d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.decode(in, out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// A real digitizer file with run codes (23% of its bytes, mostly short runs), repeated to size bytes.
std::vector<std::uint8_t> photo_block(benchmark::State& state, std::size_t size = block)
{
    std::FILE* f = std::fopen(SAMPLES_DIR "/camera-runs.vis", "rb");
    if (!f) {
        state.SkipWithError("cannot open " SAMPLES_DIR "/camera-runs.vis");
        return {};
    }
    std::vector<std::uint8_t> in(size);
    std::size_t n = 0;
    while (n < in.size()) {
        const std::size_t got = std::fread(in.data() + n, 1, in.size() - n, f);
        if (got == 0)
            std::rewind(f);
        n += got;
    }
    std::fclose(f);
    return in;
}

void BM_decode_photo_runs(benchmark::State& state)
{
    const auto in = photo_block(state);
    if (in.empty())
        return;
    std::vector<std::uint8_t> out(block * 2);
    planeview::stream::decoder d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.decode(in, out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The same photo as strip meets it in a large file: 16 MiB decoded a block at a time into an output
// block of 512 KiB. The block above, decoded again and again, is the same few thousand 64-byte
// blocks each time, whose branches the processor comes to foresee; here the file's repeats fall on
// other block boundaries for a long way.
void BM_decode_photo_file(benchmark::State& state)
{
    const auto in = photo_block(state, std::size_t{16} << 20);
    if (in.empty())
        return;
    std::vector<std::uint8_t> out(std::size_t{512} * 1024);
    planeview::stream::decoder d;
    for (auto _ : state) {
        for (std::size_t start = 0; start < in.size(); start += block) {
            std::span<const std::uint8_t> rest(in.data() + start, block);
            while (!rest.empty()) {
                const auto r = d.decode(rest, out);
                rest = rest.subspan(r.consumed);
                benchmark::ClobberMemory();
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The baseline beside it: copying what decoding the photo gives (memcpy), counted by the same input
// bytes, so that the two throughputs compare as the decoder's cost over a copy of its output.
void BM_copy_photo_output(benchmark::State& state)
{
    const auto in = photo_block(state);
    if (in.empty())
        return;
    std::vector<std::uint8_t> decoded(block * 2);
    planeview::stream::decoder d;
    decoded.resize(d.decode(in, decoded).produced);
    std::vector<std::uint8_t> out(decoded.size());
    for (auto _ : state) {
        std::memcpy(out.data(), decoded.data(), decoded.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The longest run after every sample: 240 output bytes an input byte.
void BM_decode_longest_runs(benchmark::State& state)
{
    std::vector<std::uint8_t> in(4096);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i % 2 ? 0x9F : i % 64);
    // Each pair of input bytes gives its sample and 240 more: 2048 pairs * 241 = 493568 bytes.
    std::vector<std::uint8_t> out(in.size() / 2 * 241);
    planeview::stream::decoder d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.decode(in, out));
        benchmark::ClobberMemory();
    }
    // Output bytes are counted here, unlike in the other decoding benchmarks, since the work lies
    // in filling the runs.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

BENCHMARK(BM_encode);
BENCHMARK(BM_decode_samples);
BENCHMARK(BM_decode_runs);
BENCHMARK(BM_decode_photo_runs);
BENCHMARK(BM_decode_photo_file);
BENCHMARK(BM_copy_photo_output);
BENCHMARK(BM_decode_longest_runs);

} // namespace

BENCHMARK_MAIN();
