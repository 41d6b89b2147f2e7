#include "machine/frame.h"

namespace planeview {

// A byte of each plane at a time: eight pixels per offset. Hidden planes contribute 0.
frame read_frame(const video_memory& memory)
{
    frame f;
    for (int y = 0; y < frame::height; ++y) {
        std::uint8_t* out = f.levels.data() + static_cast<std::size_t>(y) * frame::width;
        for (int x = 0; x < frame::width; x += 8) {
            const std::uint16_t offset = video_memory::pixel_offset(x, y);
            unsigned bytes[video_memory::plane_count];
            for (int p = 0; p < video_memory::plane_count; ++p)
                bytes[p] = memory.shown_byte(p, offset);
            for (int bit = 7; bit >= 0; --bit)
                *out++ = static_cast<std::uint8_t>(((bytes[0] >> bit) & 1) | (((bytes[1] >> bit) & 1) << 1) |
                                                   (((bytes[2] >> bit) & 1) << 2));
        }
    }
    return f;
}

const std::array<rgb, 8>& palette_colours(palette p)
{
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
