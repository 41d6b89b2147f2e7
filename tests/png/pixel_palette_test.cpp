// The exact palette of a picture: every pixel's colour found again through its index, the colours in
// order and each once, and no palette where the picture holds more colours than allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "png/pixel_palette.h"

namespace planeview {
namespace {

// count pixels of channels bytes each, cycling through distinct colours of which there are kinds.
std::vector<std::uint8_t> pixels_of(std::size_t channels, int kinds, int count)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < count; ++i) {
        const int kind = (i * 7) % kinds;  // in no order
        for (std::size_t c = 0; c < channels; ++c)
            pixels.push_back(static_cast<std::uint8_t>(channels == 1 ? kind : (kind * 37 + 101 * static_cast<int>(c)) % 256));
    }
    return pixels;
}

TEST(pixel_palette, indexes_each_pixels_colour_in_a_sorted_palette_up_to_the_limit)
{
    const struct {
        const char* name;
        pixel_format format;
        int kinds;        // distinct colours in the picture
        std::size_t most;
        bool found;
    } cases[] = {
        {"one gray", pixel_format::gray8, 1, 16, true},
        {"16 grays of 16", pixel_format::gray8, 16, 16, true},
        {"17 grays of 16", pixel_format::gray8, 17, 16, false},
        {"256 grays of 256", pixel_format::gray8, 256, 256, true},
        {"200 colours of 256", pixel_format::rgb8, 200, 256, true},
        {"256 colours of 256", pixel_format::rgb8, 256, 256, true},
        {"3 colours of 2", pixel_format::rgb8, 3, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t channels = bytes_per_pixel(c.format);
        const std::vector<std::uint8_t> pixels = pixels_of(channels, c.kinds, 3000);
        palette_pixels found;
        ASSERT_EQ(c.found, find_palette(pixels, c.format, c.most, found));
        if (!c.found)
            continue;
        EXPECT_EQ(static_cast<std::size_t>(c.kinds), found.colours.size());
        EXPECT_TRUE(std::is_sorted(found.colours.begin(), found.colours.end(), [](rgb a, rgb b) {
            return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
        }));
        EXPECT_EQ(found.colours.end(), std::adjacent_find(found.colours.begin(), found.colours.end()));
        ASSERT_EQ(pixels.size() / channels, found.indices.size());
        for (std::size_t i = 0; i < found.indices.size(); ++i) {
            ASSERT_LT(found.indices[i], found.colours.size()) << i;
            const rgb colour = found.colours[found.indices[i]];
            const std::uint8_t* pixel = pixels.data() + i * channels;
            if (channels == 1)
                ASSERT_EQ((rgb{pixel[0], pixel[0], pixel[0]}), colour) << i;
            else
                ASSERT_EQ((rgb{pixel[0], pixel[1], pixel[2]}), colour) << i;
        }
    }
}

} // namespace
} // namespace planeview
