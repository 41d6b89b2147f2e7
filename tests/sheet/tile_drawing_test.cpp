// Rectangles filled on a small picture, each pixel compared with the rectangle's clipped bounds.
#include "sheet/tile_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace planeview {
namespace {

// One fill to try: x and y may lie off the picture on any side, w and h may be zero, and what
// names the case in a failure message.
struct rectangle {
    const char* what;
    int x, y, w, h;
};

class fill_pixels_clips : public testing::TestWithParam<rectangle> {};

TEST_P(fill_pixels_clips, fills_what_lies_on_the_picture_and_nothing_else)
{
    constexpr int width = 10;
    constexpr int height = 6;
    const rectangle r = GetParam();
    // Exactly the picture's bytes: with the library's checked indices any step past them aborts.
    std::vector<std::uint8_t> pixels(3 * width * height, 0);
    fill_pixels(pixels, width, r.x, r.y, r.w, r.h, rgb{200, 100, 50});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Half-open on both axes, so x + w and y + h are the first column and row outside. For
            // "over every edge", x runs from -3 up to but not including 17, which takes in all ten
            // columns, and y likewise takes in all six rows.
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            const std::uint8_t* p = &pixels[3 * (y * width + x)];
            EXPECT_EQ(p[0], inside ? 200 : 0) << r.what << " at " << x << "," << y;
            EXPECT_EQ(p[2], inside ? 50 : 0) << r.what << " at " << x << "," << y;
        }
}

// The outside cases sit on the limits: -5 + 5 and -4 + 4 both end at 0, so they touch no pixel.
// Starting at column 12 of row 5 would be pixel 5 * 10 + 12 = 62 of 60, past the buffer if the
// column were not clipped.
INSTANTIATE_TEST_SUITE_P(rectangles, fill_pixels_clips,
                         testing::Values(rectangle{"inside", 2, 1, 3, 2}, rectangle{"the whole", 0, 0, 10, 6},
                                         rectangle{"over every edge", -3, -2, 20, 20},
                                         rectangle{"beyond the right on the last row", 12, 5, 4, 1},
                                         rectangle{"beyond the right and the bottom", 10, 6, 3, 3},
                                         rectangle{"left of the picture", -5, 0, 5, 6},
                                         rectangle{"above the picture", 0, -4, 10, 4},
                                         rectangle{"empty", 4, 3, 0, 0}));

} // namespace
} // namespace planeview
