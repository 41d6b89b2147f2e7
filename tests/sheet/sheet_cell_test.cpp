#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "machine/frame.h"
#include "sheet/sheet_cell.h"

namespace planeview {
namespace {

std::vector<std::uint8_t> cell_of(const frame& picture, palette colours, pixel_format format)
{
    std::vector<std::uint8_t> out(bytes_per_pixel(format) * cell_pixels, 0xaa);
    draw_cell(picture.levels, colours, format, out.data());
    return out;
}

void set_level(frame& picture, int x, int y, std::uint8_t level)
{
    picture.levels[static_cast<std::size_t>(y) * frame::width + static_cast<std::size_t>(x)] = level;
}

TEST(SheetCell, EachPixelIsItsBlocksMeanRoundedHalfUp)
{
    // Gray levels are round(L x 255 / 7): 0, 36, 73, 109, 146, 182, 219, 255.
    frame picture;
    // Block (0, 0): seven pixels of level 0 and one of 1: 36 / 8 = 4.5, rounded up to 5.
    set_level(picture, 3, 1, 1);
    // Block (1, 0): all eight of level 7.
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 8; ++x)
            set_level(picture, x, y, 7);
    // Block (2, 0): levels 1 and 2 alternating: (4 x 36 + 4 x 73) / 8 = 54.5 -> 55.
    for (int y = 0; y < 2; ++y)
        for (int x = 8; x < 12; ++x)
            set_level(picture, x, y, static_cast<std::uint8_t>((x + y) % 2 ? 1 : 2));
    // The last row of blocks holds the frame's row 224 alone: four pixels 0, 0, 0, 1 -> 9.
    set_level(picture, 3, 224, 1);
    set_level(picture, 3, 223, 7);  // a row above, in block row 111: not in the last one
    const std::vector<std::uint8_t> gray = cell_of(picture, palette::gray, pixel_format::gray8);
    EXPECT_EQ(gray[0], 5);
    EXPECT_EQ(gray[1], 255);
    EXPECT_EQ(gray[2], 55);
    EXPECT_EQ(gray[3], 0);
    EXPECT_EQ(gray[std::size_t{cell_height - 1} * cell_width], 9);
    EXPECT_EQ(gray[std::size_t{cell_height - 2} * cell_width], 32);  // 255 / 8 = 31.875
}

TEST(SheetCell, LayoutsCarryTheSameColours)
{
    frame picture;
    for (std::size_t i = 0; i < picture.levels.size(); ++i)
        picture.levels[i] = static_cast<std::uint8_t>((i * 7 + i / frame::width) % 8);
    const std::vector<std::uint8_t> rgb = cell_of(picture, palette::z100, pixel_format::rgb8);
    const std::vector<std::uint8_t> rgba = cell_of(picture, palette::z100, pixel_format::rgba8);
    const std::vector<std::uint8_t> argb = cell_of(picture, palette::z100, pixel_format::argb8888);
    bool some_colour = false;
    for (std::size_t p = 0; p < cell_pixels; ++p) {
        const std::uint32_t word = argb[4 * p] | argb[4 * p + 1] << 8 | argb[4 * p + 2] << 16 |
                                   static_cast<std::uint32_t>(argb[4 * p + 3]) << 24;
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(rgba[4 * p + c], rgb[3 * p + c]) << "pixel " << p;
            // The word's bytes in the host's order; this test's reading assumes a little-endian host.
            if constexpr (std::endian::native == std::endian::little) {
                ASSERT_EQ((word >> (16 - 8 * c)) & 0xff, rgb[3 * p + c]) << "pixel " << p;
            }
        }
        ASSERT_EQ(rgba[4 * p + 3], 255);
        some_colour = some_colour || rgb[3 * p] != rgb[3 * p + 1] || rgb[3 * p + 1] != rgb[3 * p + 2];
    }
    EXPECT_TRUE(some_colour) << "the Z-100 palette's cell has colours, not grays alone";
}

} // namespace
} // namespace planeview
