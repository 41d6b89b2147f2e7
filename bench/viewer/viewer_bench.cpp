// The viewer's hot paths for one picture: rendering 225 rows into the video memory, reading the frame
// back from the planes, encoding it as PNG at several libdeflate levels, a thumbnail scaled and encoded,
// and a picture from its stream to its PNG as a batch takes one after another; each beside the plain way
// of doing it (rows one at a time; 8-bit gray or RGB pixels instead of 4-bit indices; the thumbnail's
// pixels unfiltered at level 1; libpng with zlib; everything made anew for each picture), measured in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include "machine/frame.h"
#include "machine/pixels.h"
#include "machine/video_memory.h"
#include "png/png_encoder.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/raw_row_source.h"
#include "render/stream_row_source.h"
#include "snapshot/thumbnail.h"

namespace {

using namespace planeview;

// The first size bytes of a bundled sample (all of it when size is 0).
std::vector<std::uint8_t> sample_bytes(const char* name, std::size_t size)
{
    const std::string path = std::string(SAMPLES_DIR "/") + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes(size ? size : 1 << 20);
    const std::size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (!f || (size && got != size)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    bytes.resize(got);
    return bytes;
}

// The first 225 rows of the bundled tall sample: a real photograph.
std::vector<std::uint8_t> sample_picture()
{
    return sample_bytes("camera-tall.raw", static_cast<std::size_t>(row_samples) * video_memory::height);
}

// A frame's levels as a snapshot encodes them (640 x 225, the pHYs chunk, 4-bit indices) at a libdeflate
// level; or, not indexed, the same in 8-bit gray or RGB pixels, the plain way.
png_description snapshot_image(palette colours, int level = 1, bool indexed = true)
{
    return {.width = frame::width,
            .height = frame::height,
            .colour = indexed ? png_colour::indexed : colours == palette::gray ? png_colour::gray : png_colour::rgb,
            .level_colours = &palette_colours(colours),
            .tall_pixels = true,
            .level = level};
}

// The page faults of this process so far: memory the system maps in at its first touch.
long minor_faults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
// plot_pixel a pixel, swap_rows), without the render loop's batches of rows.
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

// Args: palette (0 gray, 1 z100), libdeflate level, 4-bit indices (1, as the snapshots) or 8-bit gray or
// RGB pixels (0).
void encode_snapshot(benchmark::State& state)
{
    auto screen = std::make_unique<emulated_screen>();
    render(*screen, sample_picture());
    const video_memory* const memory = &screen->memory;
    const auto picture = std::make_unique<frame>(read_frame(*memory));
    const palette colours = state.range(0) ? palette::z100 : palette::gray;
    const png_description image = snapshot_image(colours, static_cast<int>(state.range(1)), state.range(2) != 0);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (!png_encoder().encode(picture->levels, image, out))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(encode_snapshot)
    ->ArgNames({"z100", "level", "indexed"})
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 2, 1})
    ->Args({0, 4, 1})
    ->Args({0, 6, 1})
    ->Args({0, 9, 1})
    ->Args({0, 10, 1})
    ->Args({0, 12, 1})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMicrosecond);

// A thumbnail of the frame as planeview --thumbnail=SIZE writes it, scaled and encoded. Args: size, palette
// (0 gray, 1 z100), form: 1, encode_thumbnail's (a palette where the colours allow, the filter and level
// chosen for the size); 0, the baseline: the same pixels in 8-bit gray or RGB, unfiltered, level 1.
void thumbnail(benchmark::State& state)
{
    auto screen = std::make_unique<emulated_screen>();
    render(*screen, sample_picture());
    const auto picture = std::make_unique<frame>(read_frame(screen->memory));
    const thumbnail_shape shape = thumbnail_shape_for(static_cast<int>(state.range(0)));
    const palette colours = state.range(1) ? palette::z100 : palette::gray;
    const pixel_format format = state.range(1) ? pixel_format::rgb8 : pixel_format::gray8;
    const bool chosen = state.range(2) != 0;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        bool encoded = false;
        if (chosen) {
            encoded = encode_thumbnail(*picture, colours, shape, out);
        } else {
            const std::vector<std::uint8_t> pixels = scale_frame(*picture, colours, format, shape);
            const png_description image{.width = shape.width, .height = shape.height,
                                        .colour = state.range(1) ? png_colour::rgb : png_colour::gray};
            encoded = png_encoder().encode(pixels, image, out);
        }
        if (!encoded)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(thumbnail)
    ->ArgNames({"size", "z100", "chosen"})
    ->ArgsProduct({{128, 256, 512}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// Pictures one after another from a stream file's bytes to their PNGs, as a batch's worker takes them:
// decoded and drawn on a cleared screen, read back and encoded, each PNG a vector of its own. Args:
// kept: 1, the screen, the frame and the encoder (libdeflate's compressor and the buffers) kept from one
// picture to the next, as the batch does; 0, the baseline: all made anew for every picture, so that the
// memory is allocated, and mapped in by the system, again each time. indexed: 1, the snapshots' 4-bit
// indices; 0, the baseline: 8-bit gray.
void picture_to_png(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream = sample_bytes("camera.vis", 0);
    const bool kept = state.range(0) != 0;
    const png_description image = snapshot_image(palette::gray, 1, state.range(1) != 0);
    struct tools {
        emulated_screen screen;
        frame picture;
        png_encoder encoder;
    };
    const auto worker = kept ? std::make_unique<tools>() : nullptr;
    std::size_t bytes = 0;
    const long faults_before = minor_faults();
    for (auto _ : state) {
        memory_input input(stream);
        stream_row_source rows(input);
        std::vector<std::uint8_t> png;
        bool encoded = false;
        if (kept) {
            clear_screen(worker->screen);
            render_picture(rows, worker->screen);
            read_frame(worker->screen.memory, worker->picture);
            encoded = worker->encoder.encode(worker->picture.levels, image, png);
        } else {
            const auto screen = std::make_unique<emulated_screen>();
            render_picture(rows, *screen);
            const auto picture = std::make_unique<frame>(read_frame(screen->memory));
            encoded = png_encoder().encode(picture->levels, image, png);
        }
        if (!encoded)
            state.SkipWithError("encode failed");
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - faults_before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(picture_to_png)
    ->ArgNames({"kept", "indexed"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

// The baseline of encode_snapshot: the common encoding, libpng with zlib (no filter, zlib level 1
// by default), from the same pixels. Args: palette, filter, zlib level, zlib strategy.
struct libpng_output {
    std::vector<std::uint8_t> bytes;
};

extern "C" void libpng_append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<libpng_output*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

extern "C" void libpng_flush(png_structp) {}

bool libpng_encode(std::vector<png_byte*>& rows, int colour_type, std::size_t width, const benchmark::State& state,
                   libpng_output& out)
{
    out.bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng reports errors by longjmp only
        png_set_write_fn(png, &out, libpng_append, libpng_flush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()), 8, colour_type,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(png, info, frame::row_repeat, 1, PNG_RESOLUTION_UNKNOWN);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, static_cast<int>(state.range(1)));
        png_set_compression_level(png, static_cast<int>(state.range(2)));
        png_set_compression_strategy(png, static_cast<int>(state.range(3)));
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

void encode_snapshot_libpng(benchmark::State& state)
{
    auto screen = std::make_unique<emulated_screen>();
    render(*screen, sample_picture());
    const video_memory* const memory = &screen->memory;
    const auto picture = std::make_unique<frame>(read_frame(*memory));
    const palette colours = state.range(0) ? palette::z100 : palette::gray;
    const pixel_format format = state.range(0) ? pixel_format::rgb8 : pixel_format::gray8;
    const std::size_t channels = bytes_per_pixel(format);
    libpng_output out;
    for (auto _ : state) {
        // The pixels are made on every encoding, as png_encoder makes them.
        std::vector<png_byte> pixels(picture->levels.size() * channels);
        levels_to_pixels(picture->levels, colours, format, pixels.data());
        std::vector<png_byte*> rows(frame::height);
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = pixels.data() + y * frame::width * channels;
        if (!libpng_encode(rows, state.range(0) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, frame::width, state, out))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(out.bytes.size());
}
BENCHMARK(encode_snapshot_libpng)
    ->ArgNames({"z100", "filter", "level", "strategy"})
    ->Args({0, PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_SUB, 1, Z_DEFAULT_STRATEGY})
    ->Args({0, PNG_FILTER_NONE, 1, Z_RLE})
    ->Args({0, PNG_FILTER_NONE, 6, Z_DEFAULT_STRATEGY})
    ->Args({1, PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
