// Rendering rows into the video memory model against a reference written from the rules: render_rows
// in batches of 1 to 8 rows, as render_picture draws them, for two to twelve rows (a whole batch and the
// part of one after it), checked byte by byte in every plane, the rows just above and below the drawn
// ones left black, the error rows compared after the last row, one port write per pixel. Input: a byte
// for the row count (the remainder by 11), the batch size (bits 4 to 6) and how the first screen row is
// given (high bit: any 16-bit row number from the next two bytes; else the next byte, 0 to 225), then the
// samples, repeated to fill the rows.
//
// Few rows an input keep a run short: each row adds nothing the first rows after a swap do not already
// exercise (the error rows' values stay bounded), and libFuzzer's speed is what finds the rare
// inputs. The memory is made anew in the same storage for each run, so that no run sees another's
// pixels and no page of it is mapped again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <span>

#include "fuzz/require.h"
#include "machine/video_memory.h"
#include "render/row_render.h"

namespace {

using fuzzing::require;
using planeview::video_memory;

constexpr int samples = 256;
constexpr int expanded = 768;
constexpr int shown = 640;
constexpr int first = 70;
constexpr int most_rows = 12;

std::int16_t to16(int v) { return static_cast<std::int16_t>(v); }

// The two error rows and their roles, in plain int arithmetic narrowed to 16 bits where the rules do.
struct reference_renderer {
    std::int16_t a[expanded] = {};
    std::int16_t b[expanded] = {};
    std::int16_t* cur = a;
    std::int16_t* prev = b;

    void start()
    {
        std::fill(std::begin(b), std::end(b), std::int16_t{0});
        cur = a;
        prev = b;
    }

    void render(const std::uint8_t* row, std::uint8_t* levels)
    {
        for (int i = 0; i < samples; ++i) {
            const int s = row[i];
            // Another partner for the last sample than the viewer's: positions 766, 767 must not matter.
            const int t = i + 1 < samples ? row[i + 1] : 0;
            const int d = (t - s) / 3;
            std::int16_t* const out = cur + 3 * static_cast<std::ptrdiff_t>(i);
            out[0] = to16(s);
            out[1] = to16(s + d);
            out[2] = to16(s + 2 * d);
        }
        for (int j = first; j < first + shown; ++j) {
            const std::int16_t e = to16(to16(5 * cur[j - 1] + 2 * prev[j] + prev[j - 1]) / 8);
            const std::int16_t v = to16(cur[j] + e);
            const std::int16_t q = to16(v / 32);
            levels[j - first] = static_cast<std::uint8_t>(std::clamp<int>(q, 0, 7));
            cur[j] = to16(v - 36 * q);
        }
        std::swap(cur, prev);
    }
};

// Plane p's byte for eight pixels of levels: bit p of each level, the leftmost pixel in bit 7.
std::uint8_t plane_byte(const std::uint8_t* levels, int p)
{
    std::uint8_t byte = 0;
    for (int k = 0; k < 8; ++k)
        byte = static_cast<std::uint8_t>(byte << 1 | ((levels[k] >> p) & 1));
    return byte;
}

// Whether screen row y of every plane holds levels (null: black).
bool row_holds(const video_memory& memory, int y, const std::uint8_t* levels)
{
    for (int x = 0; x < shown; x += 8)
        for (int p = 0; p < video_memory::plane_count; ++p)
            if (memory.shown_byte(p, video_memory::pixel_offset(x, y)) != (levels ? plane_byte(levels + x, p) : 0))
                return false;
    return true;
}

alignas(video_memory) unsigned char memory_storage[sizeof(video_memory)];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int rows = 2 + data[0] % (most_rows - 1);
    // Mostly a row on the screen (the last ones run off its bottom), sometimes any 16-bit row number.
    const auto y0 = data[0] & 0x80 ? static_cast<std::int16_t>(data[1] << 8 | data[2])
                                   : static_cast<std::int16_t>(data[1] % 226);
    const std::span<const std::uint8_t> bytes(data + 3, size - 3);

    static std::uint8_t picture[most_rows * samples];
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * samples; ++k)
        picture[k] = bytes.empty() ? 0 : bytes[k % bytes.size()];

    video_memory* const memory = new (memory_storage) video_memory();
    static reference_renderer reference;
    reference.start();
    static std::uint8_t levels[most_rows * shown];
    planeview::row_renderer renderer;
    renderer.start_picture();
    const int batch = 1 + ((data[0] >> 4) & 7);
    for (int r = 0; r < rows; r += batch)
        renderer.render_rows(*memory, &picture[static_cast<std::size_t>(r) * samples], std::min(batch, rows - r),
                             static_cast<std::int16_t>(y0 + r));
    for (int r = 0; r < rows; ++r) {
        const auto at = static_cast<std::size_t>(r);
        reference.render(&picture[at * samples], &levels[at * shown]);
    }

    require(memory->control() == video_memory::open_all_planes, "control register not 0x78");
    require(memory->control_writes() == static_cast<std::uint64_t>(rows) * shown, "not one port write per pixel");
    const std::size_t error_bytes = (expanded - 2) * sizeof(std::int16_t);
    require(std::memcmp(renderer.previous_row(), reference.prev, error_bytes) == 0 &&
                std::memcmp(renderer.current_row(), reference.cur, error_bytes) == 0,
            "error rows differ from the reference");

    // The drawn rows hold the reference's levels; the rows just above and below them stay black.
    for (int r = -1; r <= rows; ++r) {
        const int y = y0 + r;
        if (y < 0 || y >= video_memory::height)
            continue;
        const bool drawn = r >= 0 && r < rows;
        const std::uint8_t* expected = drawn ? &levels[static_cast<std::size_t>(r) * shown] : nullptr;
        require(row_holds(*memory, y, expected), "a pixel differs from the reference");
    }
    std::destroy_at(memory);
    return 0;
}
