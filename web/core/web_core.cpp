#include "web_core.h"

#include <array>
#include <new>
#include <span>
#include <string>

#include "frame.h"
#include "picture_render.h"
#include "video_memory.h"

struct pv_screen {
    planeview::video_memory memory;
    planeview::frame shown;
};

namespace {

std::string last_problem;

} // namespace

extern "C" {

pv_screen* pv_screen_create(void) { return new (std::nothrow) pv_screen; }

void pv_screen_destroy(pv_screen* screen) { delete screen; }

int pv_render(pv_screen* screen, int kind, const uint8_t* bytes, size_t size)
{
    last_problem.clear();
    const std::span<const std::uint8_t> picture(bytes, size);
    if (kind != pv_kind_raw) {
        last_problem = "unknown input kind";
        return -1;
    }
    planeview::raw_bytes_source rows(picture);
    const int drawn = planeview::render_picture(rows, screen->memory);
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

int pv_input_kind(const char* /*name*/, const uint8_t* /*bytes*/, size_t /*size*/) { return pv_kind_raw; }

} // extern "C"
