/*
 * Copies the levels of video memory into a frame, row by row, and supplies the eight colours that
 * a palette gives those levels.
 */
#include "frame.h"

namespace planeview {

frame read_frame(const video_memory& memory)
{
    frame f;
    for (int y = 0; y < frame::height; ++y)
        for (int x = 0; x < frame::width; ++x)
            f.levels[static_cast<std::size_t>(y * frame::width + x)] =
                static_cast<std::uint8_t>(memory.shown_level(x, y));
    return f;
}

// The tables are static, so the reference stays valid; a palette other than z100 gets gray.
const std::array<rgb, 8>& palette_colours(palette p)
{
    // Level n is n * 255 / 7, rounded: 2 gives 72.9, so 73.
    static constexpr std::array<rgb, 8> gray = {{
        {0, 0, 0}, {36, 36, 36}, {73, 73, 73}, {109, 109, 109},
        {146, 146, 146}, {182, 182, 182}, {219, 219, 219}, {255, 255, 255},
    }};
    // Level bits: 0 blue, 1 red, 2 green.
    static constexpr std::array<rgb, 8> z100 = {{
        {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255},
        {0, 255, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255},
    }};
    return p == palette::z100 ? z100 : gray;
}

} // namespace planeview
