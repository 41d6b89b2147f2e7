/*
 * Scales a frame to a given pixel size by picking, for each target pixel, the nearest source
 * level, without blending.
 */
#include "hosts/terminal/level_image.h"

namespace planeview {

level_image scale_frame(const frame& picture, int width, int height)
{
    level_image image{width, height, {}};
    image.levels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t* out = image.levels.data();
    for (int y = 0; y < height; ++y) {
        // Multiplying first keeps the precision and the result inside the frame: at height 450,
        // rows 0 and 1 both read frame row 0.
        const int source_y = y * frame::shown_height / height / frame::row_repeat;
        for (int x = 0; x < width; ++x)
            *out++ = static_cast<std::uint8_t>(picture.level(x * frame::width / width, source_y));
    }
    return image;
}

} // namespace planeview
