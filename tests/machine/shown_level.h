// What the screen shows of one pixel, bit by bit from the planes as the display reads them (a hidden
// plane's bit as 0): the oracle that the frame read-back and the renderers are checked against.
#pragma once

#include "machine/video_memory.h"

namespace planeview {

inline int shown_level(const video_memory& memory, int x, int y)
{
    const std::uint16_t offset = video_memory::pixel_offset(x, y);
    const int bit = 7 - x % 8;
    int level = 0;
    for (int p = 0; p < video_memory::plane_count; ++p)
        level |= ((memory.shown_byte(p, offset) >> bit) & 1) << p;
    return level;
}

} // namespace planeview
