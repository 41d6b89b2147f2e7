// The viewer's hot paths for one picture: rendering 225 rows into the video memory, reading the frame
// back from the planes, and encoding it as PNG under several zlib settings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "machine/frame.h"
#include "machine/video_memory.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/raw_row_source.h"
#include "snapshot/png_encoder.h"

namespace {

using namespace planeview;

// The first 225 rows of the bundled tall sample: a real photograph.
std::vector<std::uint8_t> sample_picture()
{
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(row_samples) * video_memory::height);
    std::FILE* f = std::fopen(SAMPLES_DIR "/camera-tall.raw", "rb");
    if (!f || std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
        std::fprintf(stderr, "cannot read " SAMPLES_DIR "/camera-tall.raw\n");
        std::exit(1);
    }
    std::fclose(f);
    return raw;
}

void render(emulated_screen& screen, const std::vector<std::uint8_t>& raw)
{
    memory_input bytes(raw);
    raw_row_source rows(bytes);
    render_picture(rows, screen);
}

void render_loop(benchmark::State& state)
{
    const auto raw = sample_picture();
    auto screen = std::make_unique<emulated_screen>();
    for (auto _ : state) {
        render(*screen, raw);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * video_memory::width * video_memory::height,
        benchmark::Counter::kIsRate);
}
BENCHMARK(render_loop)->Unit(benchmark::kMicrosecond);

// The baseline of render_loop: the same rows rendered one at a time (expand_row, dither_row with a
// plot_pixel a pixel, swap_rows), as the render loop did before rows went in batches.
void render_loop_row_by_row(benchmark::State& state)
{
    const auto raw = sample_picture();
    auto screen = std::make_unique<emulated_screen>();
    for (auto _ : state) {
        row_renderer& renderer = screen->renderer;
        renderer.start_picture();
        for (int y = 0; y < video_memory::height; ++y) {
            renderer.expand_row(&raw[static_cast<std::size_t>(y) * row_samples]);
            renderer.dither_row(screen->memory, static_cast<std::int16_t>(y));
            renderer.swap_rows();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(render_loop_row_by_row)->Unit(benchmark::kMicrosecond);

void read_back_frame(benchmark::State& state)
{
    auto screen = std::make_unique<emulated_screen>();
    render(*screen, sample_picture());
    const video_memory* const memory = &screen->memory;
    auto picture = std::make_unique<frame>();
    for (auto _ : state) {
        *picture = read_frame(*memory);
        benchmark::DoNotOptimize(picture->levels.data());
    }
}
BENCHMARK(read_back_frame)->Unit(benchmark::kMicrosecond);

// Args: palette (0 gray, 1 z100), filter, zlib level, zlib strategy.
void encode_snapshot(benchmark::State& state)
{
    auto screen = std::make_unique<emulated_screen>();
    render(*screen, sample_picture());
    const video_memory* const memory = &screen->memory;
    const auto picture = std::make_unique<frame>(read_frame(*memory));
    const palette colours = state.range(0) ? palette::z100 : palette::gray;
    const png_settings settings{static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                                static_cast<int>(state.range(3))};
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (!encode_png(*picture, colours, out, settings))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(encode_snapshot)
    ->ArgNames({"z100", "filter", "level", "strategy"})
    ->Args({0, PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_SUB, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_UP, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_PAETH, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_NONE, 1, Z_RLE})
    ->Args({0, PNG_FILTER_SUB, 1, Z_RLE})
    ->Args({0, PNG_FILTER_NONE, 1, Z_FILTERED})
    ->Args({0, PNG_FILTER_NONE, 6, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_ALL_FILTERS, 6, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_NONE, 0, Z_DEFAULT_STRATEGY})
    ->Args({1, PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY})
    ->Args({1, PNG_FILTER_SUB, 1, Z_DEFAULT_STRATEGY})
    ->Args({1, PNG_FILTER_NONE, 1, Z_RLE})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
