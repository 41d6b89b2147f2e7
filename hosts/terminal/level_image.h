// The picture at the size it takes on the terminal, as levels: the frame with each row doubled (the
// Z-100 screen's tall pixels), scaled by nearest pixel, so that only the eight levels occur.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/frame.h"

namespace planeview {

struct level_image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> levels;  // row by row, 0 to 7

    int level(int x, int y) const
    {
        return levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// picture as width x height pixels (640 x 450 is the frame with rows doubled, pixel for pixel).
level_image scale_frame(const frame& picture, int width, int height);

} // namespace planeview
