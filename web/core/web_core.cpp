#include "web_core.h"

#include <array>
#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "frame.h"
#include "input_kind.h"
#include "memory_input.h"
#include "picture_render.h"
#include "row_source_factory.h"
#include "video_memory.h"

struct pv_screen {
    planeview::video_memory memory;
    planeview::frame shown;
};

namespace {

std::string last_problem;

planeview::input_decision decide(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    const planeview::input_choice chosen = choice == pv_read_raw      ? planeview::input_choice::raw
                                           : choice == pv_read_stream ? planeview::input_choice::stream
                                           : choice == pv_read_pgm    ? planeview::input_choice::pgm
                                                                      : planeview::input_choice::automatic;
    const std::span<const std::uint8_t> head(bytes, std::min(size, planeview::input_head_size));
    return planeview::choose_input(chosen, name ? name : "", head);
}

} // namespace

extern "C" {

pv_screen* pv_screen_create(void) { return new (std::nothrow) pv_screen; }

void pv_screen_destroy(pv_screen* screen) { delete screen; }

int pv_render(pv_screen* screen, int kind, const uint8_t* bytes, size_t size)
{
    last_problem.clear();
    const planeview::input_kind read_as = kind == pv_kind_stream ? planeview::input_kind::stream
                                          : kind == pv_kind_pgm  ? planeview::input_kind::pgm
                                                                 : planeview::input_kind::raw;
    planeview::memory_input input(std::span<const std::uint8_t>(bytes, size));
    const std::unique_ptr<planeview::row_source> rows = planeview::make_row_source(read_as, input, last_problem);
    if (!rows)
        return -1;
    const int drawn = planeview::render_picture(*rows, screen->memory);
    screen->shown = planeview::read_frame(screen->memory);
    return drawn;
}

const char* pv_problem(void) { return last_problem.c_str(); }

const uint8_t* pv_levels(const pv_screen* screen) { return screen->shown.levels.data(); }

int pv_frame_width(void) { return planeview::frame::width; }

int pv_frame_height(void) { return planeview::frame::height; }

const uint8_t* pv_palette(int palette)
{
    static std::array<std::uint8_t, 24> bytes;
    const auto& colours = planeview::palette_colours(palette == 1 ? planeview::palette::z100 : planeview::palette::gray);
    for (std::size_t level = 0; level < colours.size(); ++level) {
        bytes[3 * level] = colours[level].r;
        bytes[3 * level + 1] = colours[level].g;
        bytes[3 * level + 2] = colours[level].b;
    }
    return bytes.data();
}

void pv_rgba(const uint8_t* levels, int palette, int row_repeat, uint8_t* rgba)
{
    const auto& colours = planeview::palette_colours(palette == 1 ? planeview::palette::z100 : planeview::palette::gray);
    constexpr std::size_t row_bytes = std::size_t{planeview::frame::width} * 4;
    for (int y = 0; y < planeview::frame::height; ++y) {
        const uint8_t* from = levels + static_cast<std::size_t>(y) * planeview::frame::width;
        uint8_t* const row = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_repeat) * row_bytes;
        uint8_t* out = row;
        for (int x = 0; x < planeview::frame::width; ++x) {
            const planeview::rgb c = colours[from[x] & 7U];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
            *out++ = 255;
        }
        for (int r = 1; r < row_repeat; ++r)
            std::copy_n(row, row_bytes, row + static_cast<std::size_t>(r) * row_bytes);
    }
}

int pv_input_kind(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    switch (decide(choice, name, bytes, size).kind) {
    case planeview::input_kind::stream:
        return pv_kind_stream;
    case planeview::input_kind::pgm:
        return pv_kind_pgm;
    case planeview::input_kind::raw:
        break;
    }
    return pv_kind_raw;
}

int pv_looks_like_stream(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    return decide(choice, name, bytes, size).looks_like_stream ? 1 : 0;
}

} // extern "C"
