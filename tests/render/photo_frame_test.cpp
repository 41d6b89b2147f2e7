// The photo framing: where the photo lands in the 256 x 225 samples (the black columns, the cut about
// the centre, the edge columns shared with black), and the samples against ImageMagick running the
// README's recipe on the same photos, where ImageMagick is installed.
#include "render/photo_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace {

using planeview::photo_layout;
constexpr int columns = 256;
constexpr int rows = 225;

int sample_at(const std::array<std::uint8_t, planeview::framed_samples>& samples, int x, int y)
{
    return samples[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)];
}

// A photo of one value everywhere: black columns 0-22 and 237-255, the value from 24 to 235, and in
// columns 23 and 236 two thirds of it (their three values are one black, two of the photo), whatever
// the photo's size and shape.
struct flat_case {
    const char* what;
    std::uint32_t width;
    std::uint32_t height;
    photo_layout layout;
    std::vector<std::uint8_t> pixel;
    int gray;  // what the photo's pixels are in gray, at 16 bits
};

class flat_photo : public testing::TestWithParam<flat_case> {};

TEST_P(flat_photo, fills_the_shown_columns_and_leaves_the_rest_black)
{
    const flat_case& c = GetParam();
    std::vector<std::uint8_t> pixels;
    for (std::uint64_t i = 0; i < std::uint64_t{c.width} * c.height; ++i)
        pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
    const auto samples = planeview::frame_photo(c.width, c.height, c.layout, pixels);
    // The top 8 bits of the gray, and of two thirds of it as the squeeze rounds it.
    const int value = c.gray / 257;
    const int edge = ((4 * c.gray + 3) / 6) / 257;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int want = x <= 22 || x >= 237 ? 0 : x == 23 || x == 236 ? edge : value;
            ASSERT_EQ(want, sample_at(samples, x, y)) << c.what << " at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    shapes_and_layouts, flat_photo,
    // Luma in millionths: 0.212656 R + 0.715158 G + 0.072186 B, of 257 times the 8-bit values.
    testing::Values(flat_case{"one pixel", 1, 1, photo_layout::gray8, {200}, 200 * 257},
                    flat_case{"the screen's shape", 640, 450, photo_layout::gray8, {255}, 65535},
                    flat_case{"tall", 801, 1000, photo_layout::gray8, {77}, 77 * 257},
                    flat_case{"wide and thin", 5000, 3, photo_layout::gray8, {128}, 128 * 257},
                    flat_case{"one column", 1, 700, photo_layout::gray8, {3}, 3 * 257},
                    flat_case{"rgb: 142.98 of 255", 300, 200, photo_layout::rgb8, {100, 150, 200}, 36745},
                    flat_case{"rgba opaque red", 333, 500, photo_layout::rgba8, {255, 0, 0, 255}, 13936},
                    flat_case{"rgba half transparent: over black", 20, 20, photo_layout::rgba8, {200, 200, 200, 128}, 25801},
                    flat_case{"gray and alpha, transparent", 20, 20, photo_layout::gray_alpha8, {255, 0}, 0}),
    [](const testing::TestParamInfo<flat_case>& info) { return "case_" + std::to_string(info.index); });

// Rows arrive one at a time; the ones not yet given are black, and rows past the photo's end change
// nothing.
TEST(photo_frame, rows_not_yet_given_are_black_and_extra_rows_are_ignored)
{
    planeview::photo_framer framer(640, 450, photo_layout::gray8);
    const std::vector<std::uint8_t> row(640, 90);
    for (int y = 0; y < 100; ++y)
        framer.add_row(row);
    EXPECT_FALSE(framer.complete());
    EXPECT_EQ(90, sample_at(framer.samples(), 100, 49));
    EXPECT_EQ(0, sample_at(framer.samples(), 100, 50));
    for (int y = 100; y < 450; ++y)
        framer.add_row(row);
    EXPECT_TRUE(framer.complete());
    const std::vector<std::uint8_t> bright(640, 255);
    framer.add_row(bright);
    EXPECT_EQ(450U, framer.rows_added());
    EXPECT_EQ(90, sample_at(framer.samples(), 100, 224));
}

TEST(photo_frame, sides_beyond_the_limit_do_not_fit)
{
    EXPECT_TRUE(planeview::photo_framer::fits(65535, 65535));
    EXPECT_FALSE(planeview::photo_framer::fits(65536, 10));
    EXPECT_FALSE(planeview::photo_framer::fits(10, 0));
}

// ImageMagick's convert on PATH, or empty.
std::string find_convert()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "convert";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A photo of noise, ramps and hard edges in every channel (alpha opaque), the same for a seed.
std::vector<std::uint8_t> random_photo(std::uint32_t width, std::uint32_t height, photo_layout layout, unsigned seed)
{
    std::mt19937 random(seed);
    const std::size_t channels = planeview::photo_pixel_bytes(layout);
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t{y} * width + x) * channels;
            const bool edge = (x / 37 + y / 23) % 2 == 0;
            for (std::size_t ch = 0; ch < channels; ++ch) {
                const unsigned noise = random() % 64;
                const auto ramp = static_cast<unsigned>((x * 255 / width + y * 97 / height + 60 * ch) % 192);
                pixels[at + ch] = static_cast<std::uint8_t>(edge ? ramp + noise : 255 - noise);
            }
            if (layout == photo_layout::rgba8)
                pixels[at + 3] = 255;
        }
    }
    return pixels;
}

// Photos of many sizes and shapes, with noise, gradients and hard edges in colour, framed by us and
// by the README's ImageMagick recipe (its options, on the same pixels): the samples are equal but for
// ties (below), which are one level apart.
TEST(photo_frame, equals_the_readme_imagemagick_recipe)
{
    const std::string convert = find_convert();
    if (convert.empty())
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    testing_support::temp_dir dir;
    struct photo {
        std::uint32_t width;
        std::uint32_t height;
        photo_layout layout;
    };
    const photo photos[] = {
        {1000, 801, photo_layout::rgb8}, {801, 1000, photo_layout::rgb8},  {333, 500, photo_layout::gray8},
        {1001, 700, photo_layout::rgb8}, {300, 200, photo_layout::rgb8},   {641, 451, photo_layout::rgba8},
        {640, 450, photo_layout::gray8}, {1600, 1066, photo_layout::rgb8}, {7, 5, photo_layout::rgb8},
        {2, 3, photo_layout::gray8},     {3000, 300, photo_layout::rgb8},   {1283, 1283, photo_layout::rgb8},
    };
    for (const photo& p : photos) {
        const std::vector<std::uint8_t> pixels = random_photo(p.width, p.height, p.layout, p.width ^ p.height);
        const std::string in = dir / "photo.raw";
        testing_support::write_file(in, std::string(pixels.begin(), pixels.end()));
        const char* map = p.layout == photo_layout::gray8 ? "gray" : p.layout == photo_layout::rgb8 ? "rgb" : "rgba";
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        const std::string out = dir / "framed.raw";
        const auto run = testing_support::run_program(
            {convert, "-size", size, "-depth", "8", std::string(map) + ":" + in, "-colorspace", "Gray", "-scale",
             "640x450^", "-gravity", "center", "-extent", "640x450", "+gravity", "-background", "black", "-extent",
             "768x450-70+0", "-scale", "256x225!", "-depth", "8", "gray:" + out});
        ASSERT_EQ(0, run.status) << run.err;
        const std::string theirs = testing_support::read_file(out);
        ASSERT_EQ(planeview::framed_samples, theirs.size()) << size;
        const auto ours = planeview::frame_photo(p.width, p.height, p.layout, pixels);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int theirs_at = static_cast<std::uint8_t>(theirs[i]);
            ASSERT_LE(std::abs(int{ours[i]} - theirs_at), 1)
                << size << " " << map << ": sample " << i % columns << ", " << i / columns << ": ours "
                << int{ours[i]} << ", ImageMagick's " << theirs_at;
            differing += ours[i] != theirs_at ? 1 : 0;
        }
        // Where the last mean is a tie at 16 bits (a sum of six 16-bit values that ends in a half),
        // ImageMagick's floating point rounds it either way; ours rounds halves up. That moves the
        // 8-bit sample only where the tie sits on a multiple of 257: a few samples in ten thousand.
        EXPECT_LE(differing, ours.size() / 1000) << size << " " << map << ": " << differing << " samples one apart";
        std::printf("%s %s: %zu of %zu samples one level apart, the rest equal\n", size.c_str(), map, differing,
                    ours.size());
    }
}

} // namespace
