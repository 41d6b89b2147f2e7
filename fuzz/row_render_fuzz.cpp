// Rendering rows into the video memory model against a reference written from the rules: expand_row,
// dither_row and the swap for two or more rows, checked pixel by pixel through the planes, the rows
// around the drawn ones left black, and the error rows compared after the last swap. Input: two bytes
// that give the first screen row (sometimes outside 0..224), then the rows' samples (cycled to fill the
// last row; at least two rows).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "machine/video_memory.h"
#include "tests/machine/shown_level.h"
#include "render/row_render.h"

namespace {

constexpr int samples = 256;
constexpr int expanded = 768;
constexpr int shown = 640;
constexpr int first = 70;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "row_render_fuzz: %s\n", what);
        std::abort();
    }
}

std::int16_t to16(int v) { return static_cast<std::int16_t>(v); }

// The two error rows and their roles, in plain int arithmetic narrowed to 16 bits where the rules do.
struct reference_renderer {
    std::int16_t a[expanded] = {};
    std::int16_t b[expanded] = {};
    std::int16_t* cur = a;
    std::int16_t* prev = b;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Mostly a row on the screen, sometimes any 16-bit row number.
    const auto y0 = data[0] & 0x80 ? static_cast<std::int16_t>(data[0] << 8 | data[1])
                                   : static_cast<std::int16_t>(data[1] % 226);
    const std::uint8_t* bytes = data + 2;
    const std::size_t byte_count = size - 2;
    const std::size_t rows = std::min<std::size_t>(std::max<std::size_t>(2, (byte_count + samples - 1) / samples), 240);

    std::vector<std::uint8_t> picture(rows * samples, 0);
    for (std::size_t k = 0; k < picture.size() && byte_count > 0; ++k)
        picture[k] = bytes[k % byte_count];

    const auto memory = std::make_unique<planeview::video_memory>();
    const auto reference = std::make_unique<reference_renderer>();
    std::vector<std::uint8_t> levels(rows * shown);
    planeview::row_renderer renderer;
    renderer.start_picture();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = &picture[r * samples];
        renderer.expand_row(row);
        renderer.dither_row(*memory, static_cast<std::int16_t>(y0 + static_cast<int>(r)));
        renderer.swap_rows();
        reference->render(row, &levels[r * shown]);
    }

    require(memory->control() == planeview::video_memory::open_all_planes, "control register not 0x78");
    require(memory->control_writes() == rows * shown, "not one port write per pixel");
    for (int j = 0; j < expanded - 2; ++j)
        require(renderer.previous_row()[j] == reference->prev[j] &&
                    renderer.current_row()[j] == reference->cur[j],
                "error rows differ from the reference");

    // The drawn rows hold the reference's levels; the rows just above and below them stay black.
    for (int r = -1; r <= static_cast<int>(rows); ++r) {
        const int y = y0 + r;
        if (y < 0 || y >= planeview::video_memory::height)
            continue;
        const bool drawn = r >= 0 && r < static_cast<int>(rows);
        for (int x = 0; x < shown; ++x) {
            const int expected = drawn ? levels[static_cast<std::size_t>(r) * shown + static_cast<std::size_t>(x)] : 0;
            require(planeview::shown_level(*memory, x, y) == expected, "a pixel differs from the reference");
        }
    }
    return 0;
}
