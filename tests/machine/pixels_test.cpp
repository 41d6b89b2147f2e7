// Levels to host pixels: every level in every layout and palette, and the bits above a level ignored.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/pixels.h"

namespace planeview {
namespace {

// The 9 has a bit set above the three level bits, so it must convert as 9 & 7 = 1. In the expected
// lists the last pixel therefore equals the second.
constexpr std::array<std::uint8_t, 9> every_level_then_9 = {0, 1, 2, 3, 4, 5, 6, 7, 9};

std::vector<std::uint8_t> converted(palette colours, pixel_format format)
{
    // One spare byte of 0xAB follows the pixels, so rgb8 needs 9 * 3 + 1 = 28 bytes. It must
    // survive the conversion and is popped before returning, because the callers compare pixels
    // only.
    std::vector<std::uint8_t> out(every_level_then_9.size() * bytes_per_pixel(format) + 1, 0xAB);
    levels_to_pixels(every_level_then_9, colours, format, out.data());
    EXPECT_EQ(0xAB, out.back()) << "written beyond the pixels";
    out.pop_back();
    return out;
}

TEST(levels_to_pixels, gray8_is_one_byte_of_the_gray)
{
    // The ramp is level * 255 / 7 rounded to the nearest integer: level 2 gives 72.86, so 73, and
    // level 4 gives 145.71, so 146.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 36, 73, 109, 146, 182, 219, 255, 36}),
              converted(palette::gray, pixel_format::gray8));
}

// Long rows go many levels at a time where the processor allows: every byte value, from any start, to
// any length, still each level's gray (the red channel, in either palette), and nothing beyond.
TEST(levels_to_pixels, gray8_of_long_rows_from_any_start)
{
    std::vector<std::uint8_t> levels(700);
    // 37 is odd, so the first 256 entries take every byte value once. The i / 256 term shifts the
    // next block by one (entry 0 is 0, entry 256 is 1), so a row read 256 bytes off would show.
    // The furthest read ends at 16 + 680 = 696, within the 700 levels.
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
    for (const palette colours : {palette::gray, palette::z100})
        for (const std::size_t start : {0, 1, 3, 16})
            for (const std::size_t count : {15, 16, 17, 33, 640, 680}) {
                std::vector<std::uint8_t> out(count + 1, 0xAB);
                levels_to_pixels(std::span(levels).subspan(start, count), colours, pixel_format::gray8, out.data());
                // Mismatches are counted so that a broken row gives one report with its start and
                // count, not one for each byte.
                int wrong = 0;
                for (std::size_t i = 0; i < count; ++i)
                    wrong += out[i] != palette_colours(colours)[levels[start + i] & 7].r;
                EXPECT_EQ(0, wrong) << start << " " << count;
                EXPECT_EQ(0xAB, out.back()) << "written beyond the pixels";
            }
}

TEST(levels_to_pixels, rgb8_is_the_palette_colour)
{
    // Z-100: bit 0 blue, bit 1 red, bit 2 green.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0,     0, 0, 255,   255, 0, 0,   255, 0, 255,
                                         0, 255, 0,   0, 255, 255, 255, 255, 0, 255, 255, 255, 0, 0, 255}),
              converted(palette::z100, pixel_format::rgb8));
    const std::vector<std::uint8_t> gray = converted(palette::gray, pixel_format::rgb8);
    // Pixel i occupies bytes 3 * i to 3 * i + 2; for the 9 at i = 8 these are bytes 24 to 26,
    // compared with the colour of level 1.
    for (std::size_t i = 0; i < every_level_then_9.size(); ++i) {
        const rgb c = palette_colours(palette::gray)[every_level_then_9[i] & 7];
        EXPECT_EQ((std::vector<std::uint8_t>{c.r, c.g, c.b}),
                  std::vector<std::uint8_t>(gray.begin() + 3 * i, gray.begin() + 3 * i + 3)) << i;
    }
}

TEST(levels_to_pixels, argb8888_is_an_opaque_word)
{
    const std::vector<std::uint8_t> bytes = converted(palette::z100, pixel_format::argb8888);
    std::vector<std::uint32_t> words(every_level_then_9.size());
    // The bytes are copied into words because the layout is defined by value, 0xFF on top, then
    // red, green and blue; their order in memory depends on the host.
    std::memcpy(words.data(), bytes.data(), bytes.size());
    EXPECT_EQ((std::vector<std::uint32_t>{0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFFFF00FF, 0xFF00FF00, 0xFF00FFFF,
                                          0xFFFFFF00, 0xFFFFFFFF, 0xFF0000FF}),
              words);
    const std::vector<std::uint8_t> gray = converted(palette::gray, pixel_format::argb8888);
    std::memcpy(words.data(), gray.data(), gray.size());
    EXPECT_EQ(0xFF929292u, words[4]);  // 146 in each channel
}

TEST(levels_to_pixels, rgba8_is_the_colour_then_opaque)
{
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 255,       0, 0, 255, 255,   255, 0, 0, 255,
                                         255, 0, 255, 255,   0, 255, 0, 255,   0, 255, 255, 255,
                                         255, 255, 0, 255,   255, 255, 255, 255, 0, 0, 255, 255}),
              converted(palette::z100, pixel_format::rgba8));
    const std::vector<std::uint8_t> gray = converted(palette::gray, pixel_format::rgba8);
    // At four bytes a pixel, level 4 occupies bytes 16 to 19. Unlike argb8888 this layout is
    // checked byte by byte, so it is the same on every host.
    EXPECT_EQ((std::vector<std::uint8_t>{146, 146, 146, 255}), std::vector<std::uint8_t>(gray.begin() + 16, gray.begin() + 20));
}

} // namespace
} // namespace planeview
