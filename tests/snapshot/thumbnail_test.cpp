#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "snapshot/thumbnail.h"
#include "tests/snapshot/png_reader.h"

namespace planeview {
namespace {

std::unique_ptr<frame> random_frame(unsigned seed)
{
    auto f = std::make_unique<frame>();
    // The standard fixes the sequence mt19937 gives for a seed, so a failing picture comes back
    // the same on the next run.
    std::mt19937 random(seed);
    for (std::uint8_t& level : f->levels)
        level = static_cast<std::uint8_t>(random() % 8);
    return f;
}

// Only the levels given, at random: a few colours mixed in a thumbnail's averages.
std::unique_ptr<frame> random_frame_of(unsigned seed, std::uint8_t first, std::uint8_t second)
{
    auto f = std::make_unique<frame>();
    std::mt19937 random(seed);
    for (std::uint8_t& level : f->levels)
        level = random() % 2 ? first : second;
    return f;
}

// Eight upright bands of 80 pixels, the levels in turn: eight colours at any width that 80 scales to a
// whole number of pixels.
std::unique_ptr<frame> banded_frame()
{
    auto f = std::make_unique<frame>();
    for (std::size_t i = 0; i < f->levels.size(); ++i)
        f->levels[i] = static_cast<std::uint8_t>(i % frame::width / 80);
    return f;
}

// Channel c of the shown picture (640 x 450, row y being the frame's row y / 2) at (x, y).
int shown(const frame& picture, palette colours, int x, int y, int c)
{
    const rgb colour = palette_colours(colours)[static_cast<std::size_t>(picture.level(x, y / frame::row_repeat))];
    return c == 0 ? colour.r : c == 1 ? colour.g : colour.b;
}

// Area averaging done the slow way: each shown pixel cut into width x height fine cells, so that every
// thumbnail pixel is a whole block of 640 x 450 of them; its value is the block's mean, rounded.
std::vector<std::uint8_t> reference(const frame& picture, palette colours, int channels, thumbnail_shape shape)
{
    const auto w = static_cast<std::size_t>(shape.width);
    const auto h = static_cast<std::size_t>(shape.height);
    const auto n = static_cast<std::size_t>(channels);
    constexpr std::size_t shown_width = frame::shown_width;
    constexpr std::size_t shown_height = frame::shown_height;
    // For each shown row, the sum of each block's fine cells in one fine row of it.
    std::vector<long> across(shown_height * w * n, 0);
    // Fine column fx lies in shown pixel fx / w and in thumbnail column fx / 640. With w = 3,
    // shown pixel 213 holds fine columns 639 to 641: the first counts for thumbnail column 0, the
    // other two for column 1, which is the split by covered area.
    for (std::size_t sy = 0; sy < shown_height; ++sy)
        for (std::size_t fx = 0; fx < shown_width * w; ++fx)
            for (std::size_t c = 0; c < n; ++c)
                across[(sy * w + fx / shown_width) * n + c] +=
                    shown(picture, colours, static_cast<int>(fx / w), static_cast<int>(sy), static_cast<int>(c));
    // A block has 640 * 450 = 288000 cells, so even a sum of 255s is 73440000 and fits a 32-bit
    // long.
    constexpr long area = long{frame::shown_width} * frame::shown_height;
    std::vector<std::uint8_t> out(w * h * n);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t i = 0; i < w * n; ++i) {
            long sum = 0;
            // The h fine rows cut from one shown row are all alike, so the sums made once for
            // shown row fy / h are added again for each of them.
            for (std::size_t fy = y * shown_height; fy < (y + 1) * shown_height; ++fy)
                sum += across[fy / h * w * n + i];
            out[y * w * n + i] = static_cast<std::uint8_t>((sum + area / 2) / area);
        }
    return out;
}

TEST(thumbnail_shape, fits_the_size_in_the_screens_shape_never_beyond_640_by_450)
{
    // The height is 450 / 640 of the width, made whole: 100 gives 70.3 and so 70. Size 1 gives 0.7
    // and still must have one row, as a height of zero would leave no picture.
    const struct {
        int size;
        thumbnail_shape shape;
    } cases[] = {
        {1, {1, 1}},       {2, {2, 1}},       {64, {64, 45}},     {100, {100, 70}},   {128, {128, 90}},
        {256, {256, 180}}, {512, {512, 360}}, {639, {639, 449}}, {640, {640, 450}}, {1024, {640, 450}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shape, thumbnail_shape_for(c.size)) << c.size;
}

TEST(thumbnail_scale, at_128_each_pixel_is_the_mean_of_a_5_by_5_block_of_the_shown_picture)
{
    const auto picture = random_frame(1);
    const std::vector<std::uint8_t> scaled = scale_frame(*picture, palette::gray, pixel_format::gray8, {128, 90});
    ASSERT_EQ(128u * 90u, scaled.size());
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 128; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 5; ++dy)
                for (int dx = 0; dx < 5; ++dx)
                    sum += shown(*picture, palette::gray, 5 * x + dx, 5 * y + dy, 0);
            // 12 is half of 25 without its fraction, which rounds to nearest: a sum of 37 (1.48)
            // gives 49 / 25 = 1, and 38 (1.52) gives 50 / 25 = 2. The divisor is odd, so no sum
            // falls halfway.
            ASSERT_EQ((sum + 12) / 25, scaled[static_cast<std::size_t>(y) * 128 + x]) << x << "," << y;
        }
}

TEST(thumbnail_scale, fractional_sizes_weigh_each_pixel_by_the_part_covered)
{
    // At 100 x 70 a thumbnail pixel covers 6.4 shown columns and about 6.43 rows, so pixels on its
    // edges count in part. The 1 x 1 case is the mean of the whole picture.
    const struct {
        thumbnail_shape shape;
        palette colours;
    } cases[] = {
        {{100, 70}, palette::gray}, {{37, 26}, palette::z100}, {{3, 2}, palette::z100}, {{1, 1}, palette::gray},
    };
    const auto picture = random_frame(2);
    for (const auto& c : cases) {
        const pixel_format format = c.colours == palette::gray ? pixel_format::gray8 : pixel_format::rgb8;
        const int channels = c.colours == palette::gray ? 1 : 3;
        EXPECT_EQ(reference(*picture, c.colours, channels, c.shape), scale_frame(*picture, c.colours, format, c.shape))
            << c.shape.width << " x " << c.shape.height;
    }
}

TEST(thumbnail_scale, a_picture_of_one_level_stays_that_level_at_every_size)
{
    for (int level = 0; level < 8; ++level) {
        frame picture;
        picture.levels.fill(static_cast<std::uint8_t>(level));
        const int gray = palette_colours(palette::gray)[static_cast<std::size_t>(level)].r;
        // Weights that did not add up to the divisor would move a flat picture off its level.
        // Sizes 7, 100 and 333 do not divide 640, so the partial weights are tried too.
        for (const int size : {1, 7, 100, 128, 333, 640})
            for (const std::uint8_t value : scale_frame(picture, palette::gray, pixel_format::gray8, thumbnail_shape_for(size)))
                ASSERT_EQ(gray, value) << "level " << level << ", size " << size;
    }
}

// Scaled: 8-bit gray or RGB, or a palette of the colours where there are few enough of them (16 grays,
// 256 colours), 4 bits an index up to 16. At the full 640 x 450, where each pixel is one of the frame's:
// 4-bit indices into the palette. Each holds the pixels that scaling gives.
TEST(thumbnail_png, holds_the_scaled_pixels_in_gray_rgb_or_a_palette)
{
    const auto random = random_frame(3);
    const auto blue_and_red = random_frame_of(4, 1, 2);  // 26 colours at 128 (5 x 5 blocks of two)
    const auto black_and_white = random_frame_of(5, 0, 7);
    const auto bands = banded_frame();
    const struct {
        const char* picture_name;
        const frame& picture;
        palette colours;
        thumbnail_shape shape;
        int colour_type;
        int bit_depth;
    } cases[] = {
        {"random", *random, palette::gray, {256, 180}, 0, 8},
        {"random", *random, palette::gray, {128, 90}, 0, 8},
        {"random", *random, palette::z100, {256, 180}, 2, 8},
        {"random", *random, palette::z100, {128, 90}, 2, 8},
        {"random", *random, palette::gray, {639, 449}, 0, 8},
        {"random", *random, palette::gray, {512, 360}, 0, 8},
        {"blue and red", *blue_and_red, palette::z100, {128, 90}, 3, 8},
        {"black and white", *black_and_white, palette::gray, {128, 90}, 0, 8},
        {"bands", *bands, palette::gray, {256, 180}, 3, 4},
        {"bands", *bands, palette::z100, {512, 360}, 3, 4},
        {"random", *random, palette::gray, {640, 450}, 3, 4},
        {"random", *random, palette::z100, {640, 450}, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture_name) + " " + std::to_string(c.shape.width) +
                     (c.colours == palette::gray ? " gray" : " z100"));
        const pixel_format format = c.colours == palette::gray ? pixel_format::gray8 : pixel_format::rgb8;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(encode_thumbnail(c.picture, c.colours, c.shape, bytes));
        const auto png = testing_png::decode_png(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(c.shape.width, png.width);
        EXPECT_EQ(c.shape.height, png.height);
        EXPECT_EQ(c.colour_type, png.colour_type);
        EXPECT_EQ(c.bit_depth, png.bit_depth);
        EXPECT_EQ(c.colours == palette::gray ? 1 : 3, png.channels);
        EXPECT_FALSE(png.has_phys) << "a thumbnail's pixels are square";
        EXPECT_EQ(scale_frame(c.picture, c.colours, format, c.shape), png.pixels);
    }
}

} // namespace
} // namespace planeview
