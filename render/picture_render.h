// The 225-row render loop of one picture: rows from a source, each enlarged, diffused and plotted into
// the video memory. The program, its tests, the benchmarks and the web core all draw through it.
#pragma once

#include <cstdint>
#include <span>

#include "machine/video_memory.h"
#include "render/row_render.h"

namespace planeview {

// The rows of one picture, 256 samples each, from the top.
class row_source {
public:
    virtual ~row_source() = default;
    // Fills row with the next row; false when the picture holds no further whole row.
    virtual bool next_row(std::span<std::uint8_t, row_samples> row) = 0;
};

// One emulated screen: the video memory and the diffusion state that draws into it. Screens share
// nothing, so that several render at once.
struct emulated_screen {
    video_memory memory;
    row_renderer renderer;
};

// Makes screen again as a new one is made (the video memory at power-up, the diffusion state cleared),
// in the place it has, so that one screen draws picture after picture, each alone, with no allocation.
void clear_screen(emulated_screen& screen);

// Starts a picture (cleared error rows) and draws its rows on screen rows 0 to 224 until the source
// ends. Returns the number of rows drawn: video_memory::height for a complete picture.
int render_picture(row_source& source, emulated_screen& screen);

} // namespace planeview
