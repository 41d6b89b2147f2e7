// The picture as the screen shows it: 640 x 225 levels read back from the video memory, and the
// palettes that turn levels into host colours.
#pragma once

#include <array>
#include <cstdint>

#include "machine/video_memory.h"

namespace planeview {

struct frame {
    static constexpr int width = video_memory::width;
    static constexpr int height = video_memory::height;
    // The screen's pixels are twice as tall as wide: a host shows each row twice, 640 x 450.
    static constexpr int row_repeat = 2;
    static constexpr int shown_width = width;
    static constexpr int shown_height = row_repeat * height;
    std::array<std::uint8_t, std::size_t{width} * height> levels{};  // row by row, 0 to 7

    int level(int x, int y) const
    {
        return levels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

// Reads every pixel's shown level out of the planes.
frame read_frame(const video_memory& memory);
// The same into picture, every level of it written.
void read_frame(const video_memory& memory, frame& picture);

enum class palette { gray, z100 };

struct rgb {
    std::uint8_t r, g, b;
    bool operator==(const rgb&) const = default;
};

// Gray: level L as round(L x 255 / 7). Z-100: the colour monitor's eight colours, channel on or off.
const std::array<rgb, 8>& palette_colours(palette p);

} // namespace planeview
