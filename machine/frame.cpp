#include "machine/frame.h"

#include <array>
#include <bit>
#include <cstring>

namespace planeview {

namespace {

// A plane byte spread over eight bytes, one a pixel in the order of memory (bit 7 first): each byte 0 or
// 1, so that the three planes' spreads shifted by their bit numbers and or-ed give eight levels.
constexpr std::array<std::uint64_t, 256> make_spread()
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const std::uint64_t bit = (b >> (7 - k)) & 1;
            const unsigned at = std::endian::native == std::endian::little ? k : 7 - k;
            word |= bit << (8 * at);
        }
        table[b] = word;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> spread = make_spread();

} // namespace

// A byte of each plane at a time: eight pixels per offset. Hidden planes contribute 0.
frame read_frame(const video_memory& memory)
{
    frame f;
    read_frame(memory, f);
    return f;
}

// The frame is no part of the planes (restrict): else every byte stored would make the compiler read
// the control register again.
void read_frame(const video_memory& memory, frame& __restrict picture)
{
    const std::uint8_t* planes[video_memory::plane_count];
    for (int p = 0; p < video_memory::plane_count; ++p)
        planes[p] = memory.shown_plane(p);
    for (int y = 0; y < frame::height; ++y) {
        std::uint8_t* out = picture.levels.data() + static_cast<std::size_t>(y) * frame::width;
        for (int x = 0; x < frame::width; x += 8) {
            const std::uint16_t offset = video_memory::pixel_offset(x, y);
            std::uint64_t eight = 0;
            for (int p = 0; p < video_memory::plane_count; ++p)
                if (planes[p])
                    eight |= spread[planes[p][offset]] << p;
            std::memcpy(out, &eight, sizeof eight);
            out += 8;
        }
    }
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
