// Photos: the framing into 256 x 225 samples (exact on pictures whose answer is known, and against the
// README's ImageMagick recipe on real ones), PNG files of every kind through libpng, and the
// signatures by which the other photo formats are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "render/input_kind.h"
#include "render/memory_input.h"
#include "render/photo_frame.h"
#include "render/photo_input.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace planeview {
namespace {

using bytes = std::vector<std::uint8_t>;

// The framed sample at column x, row y.
int sample(const bytes& framed, int x, int y)
{
    return framed[static_cast<std::size_t>(y) * photo_frame_width + static_cast<std::size_t>(x)];
}

// What every row of a photo of one value v frames to: columns 0-22 black (positions 0-68), 23 a
// third black (69 of 69-71), 24-235 the photo, 236 a third black (710), 237-255 black (711-767). The
// two thirds are the top 8 bits of their 16-bit mean, rounded: (4 x 257 v + 3) / 6.
int uniform_column(int x, int v)
{
    if (x < 23 || x > 236)
        return 0;
    if (x == 23 || x == 236)
        return ((4 * 257 * v + 3) / 6) / 257;
    return v;
}

// A gray photo framed whole.
bytes frame_photo(const std::uint8_t* gray, int width, int height)
{
    const auto framed = planeview::frame_photo(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                               photo_layout::gray8,
                                               std::span(gray, static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
    return {framed.begin(), framed.end()};
}

TEST(frame_photo, a_photo_of_one_value_fills_the_shown_columns_whatever_its_size)
{
    const int sizes[][2] = {{640, 450}, {1, 1}, {256, 225}, {4000, 3000}, {3000, 4000}, {101, 7}, {7, 101}};
    for (const auto& size : sizes) {
        for (const int v : {255, 100}) {
            const bytes photo(static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]),
                              static_cast<std::uint8_t>(v));
            const bytes framed = frame_photo(photo.data(), size[0], size[1]);
            ASSERT_EQ(std::size_t{256 * 225}, framed.size());
            for (int y = 0; y < photo_frame_height; ++y)
                for (int x = 0; x < photo_frame_width; ++x)
                    ASSERT_EQ(uniform_column(x, v), sample(framed, x, y))
                        << size[0] << "x" << size[1] << " value " << v << " at " << x << "," << y;
        }
    }
}

TEST(frame_photo, the_cut_keeps_the_middle_of_the_photo)
{
    // White where the cut lies, black where it does not: a cut one pixel off shows at its edges. A
    // photo twice as wide as the screen's shape loses a quarter on each side, one twice as tall too;
    // an odd excess leaves the odd pixel at the end.
    const struct {
        int width, height, keep_from, keep_to;  // kept: columns (or rows) keep_from to keep_to - 1
        bool across;
    } cases[] = {
        {1280, 450, 320, 960, true},
        {640, 900, 225, 675, false},
        {642, 450, 1, 641, true},
    };
    for (const auto& c : cases) {
        bytes photo(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int at = c.across ? x : y;
                if (at >= c.keep_from && at < c.keep_to)
                    photo[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)] = 255;
            }
        const bytes framed = frame_photo(photo.data(), c.width, c.height);
        for (int y = 0; y < photo_frame_height; ++y)
            for (int x = 0; x < photo_frame_width; ++x)
                ASSERT_EQ(uniform_column(x, 255), sample(framed, x, y)) << c.width << "x" << c.height << " at " << x << "," << y;
    }
    // An odd excess of one: the cut starts at half of it rounded down, so the first column, black, is
    // in and the last, black too, out. Column 23 covers one black position, the black column and one
    // white; column 236 two white and one black position.
    bytes edge(641 * 450, 255);
    for (int y = 0; y < 450; ++y) {
        edge[static_cast<std::size_t>(y) * 641] = 0;
        edge[static_cast<std::size_t>(y) * 641 + 640] = 0;
    }
    const bytes framed = frame_photo(edge.data(), 641, 450);
    for (int y = 0; y < photo_frame_height; ++y) {
        ASSERT_EQ(85, sample(framed, 23, y)) << y;  // a third of 255
        ASSERT_EQ(255, sample(framed, 24, y)) << y;
        ASSERT_EQ(255, sample(framed, 235, y)) << y;
        ASSERT_EQ(170, sample(framed, 236, y)) << y;  // two thirds
    }
}

// The samples that the README's ImageMagick recipe writes for photo, or empty when convert is missing.
bytes recipe_samples(const std::string& photo, const std::string& raw)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        return {};
    const std::string command = "convert '" + photo +
                                "' -auto-orient -colorspace Gray -scale '640x450^' -gravity center -extent 640x450 +gravity "
                                "-background black -extent 768x450-70+0 -scale '256x225!' -depth 8 'gray:" +
                                raw + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    const std::string text = testing_support::read_file(raw);
    return {text.begin(), text.end()};
}

TEST(frame_photo, frames_a_photo_as_the_readme_recipe_does)
{
    testing_support::temp_dir dir;
    // Gray photos of smooth shapes in a shape wider than the screen's and one taller, and a photo in
    // colour that each turns to gray.
    const struct {
        const char* size;
        const char* picture;
    } photos[] = {
        {"1600x900", "-size 1600x900 radial-gradient:white-black -function Sinusoid 3,90 -colorspace Gray"},
        {"700x1000", "-size 700x1000 radial-gradient:white-black -function Sinusoid 3,90 -colorspace Gray"},
        {"1200x1600 colour", "-size 1200x1600 radial-gradient:yellow-navy -function Sinusoid 2,0"},
    };
    for (const auto& [size, picture] : photos) {
        SCOPED_TRACE(size);
        const std::string photo = dir / "photo.png";
        const std::string make = std::string("convert ") + picture + " -depth 8 '" + photo + "' 2>/dev/null";
        if (std::system("command -v convert >/dev/null 2>&1") != 0 || std::system(make.c_str()) != 0)
            PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
        const bytes expected = recipe_samples(photo, dir / "recipe.raw");
        ASSERT_EQ(std::size_t{256 * 225}, expected.size());
        const std::string file = testing_support::read_file(photo);
        memory_input input(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        std::string problem;
        const bytes framed = read_photo(photo_format::png, input, problem);
        ASSERT_EQ(expected.size(), framed.size()) << problem;
        // The same samples but where the recipe's last mean is a tie at 16 bits, which ImageMagick's
        // floating point rounds either way: one level apart, a few in ten thousand.
        int apart = 0;
        for (int y = 0; y < photo_frame_height; ++y)
            for (int x = 0; x < photo_frame_width; ++x) {
                const int ours = sample(framed, x, y);
                const int theirs = sample(expected, x, y);
                if (x < 23 || x > 236) {
                    ASSERT_EQ(0, ours) << x << "," << y;
                }
                ASSERT_LE(std::abs(ours - theirs), 1) << x << "," << y;
                apart += ours != theirs ? 1 : 0;
            }
        std::printf("%s: %d samples one level apart from the recipe's, the rest equal\n", size, apart);
        EXPECT_LE(apart, 256 * 225 / 1000);
    }
}

// A PNG of width x height pixels of one colour in the given libpng format (gray, RGB, alpha,
// 16-bit linear, colour-mapped), written by libpng itself.
std::string png_of(png_uint_32 format, int width, int height, const std::vector<std::uint16_t>& channels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    const bool wide = (format & PNG_FORMAT_FLAG_LINEAR) != 0;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> data;
    std::vector<std::uint16_t> data16;
    for (std::size_t i = 0; i < pixels; ++i)
        for (const std::uint16_t c : channels) {
            if (wide)
                data16.push_back(c);
            else
                data.push_back(static_cast<std::uint8_t>(c));
        }
    std::vector<std::uint8_t> colormap;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        // One entry, RGB: every pixel indexes it.
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = 1;
        colormap = {static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                    static_cast<std::uint8_t>(channels[2])};
        data.assign(pixels, 0);
    }
    png_alloc_size_t size = 0;
    const void* buffer = wide ? static_cast<const void*>(data16.data()) : data.data();
    const void* map = colormap.empty() ? nullptr : colormap.data();
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, map))
        return "";
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, map))
        return "";
    out.resize(size);
    return out;
}

bytes framed_png(const std::string& file, std::string& problem)
{
    memory_input input(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    return read_photo(photo_format::png, input, problem);
}

TEST(read_photo, reads_gray_colour_alpha_deep_and_mapped_pngs_as_gray)
{
    const struct {
        const char* what;
        png_uint_32 format;
        std::vector<std::uint16_t> channels;
        int gray;  // the photo's gray once read
    } cases[] = {
        {"gray", PNG_FORMAT_GRAY, {200}, 200},
        {"white RGB", PNG_FORMAT_RGB, {255, 255, 255}, 255},
        {"gray RGB", PNG_FORMAT_RGB, {90, 90, 90}, 90},
        {"opaque RGBA", PNG_FORMAT_RGBA, {255, 255, 255, 255}, 255},
        {"transparent: black shows", PNG_FORMAT_RGBA, {255, 255, 255, 0}, 0},
        // Darkened by its alpha as the page's photos are (65535 x 128 / 255 = 128 x 257), not composed
        // in linear light (188).
        {"half transparent", PNG_FORMAT_RGBA, {255, 255, 255, 128}, 128},
        {"16-bit gray", PNG_FORMAT_LINEAR_Y, {65535}, 255},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {255, 255, 255}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = png_of(c.format, 300, 200, c.channels);
        ASSERT_FALSE(file.empty());
        std::string problem;
        const bytes framed = framed_png(file, problem);
        ASSERT_EQ(std::size_t{256 * 225}, framed.size()) << problem;
        for (int y = 0; y < photo_frame_height; y += 7)
            for (int x = 0; x < photo_frame_width; ++x)
                ASSERT_EQ(uniform_column(x, c.gray), sample(framed, x, y)) << x << "," << y;
    }
}

TEST(read_photo, refuses_what_is_no_whole_png_with_the_reason)
{
    const std::string whole = png_of(PNG_FORMAT_GRAY, 300, 200, {200});
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", std::string(600, 'x')},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"signature alone", whole.substr(0, 8)},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_TRUE(framed_png(c.file, problem).empty()) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(choose_input, photo_formats_are_known_by_whole_signatures)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string head;
        const char* refused;  // the format named, or null
        input_kind kind;
    } cases[] = {
        {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, nullptr, input_kind::png},
        {"JPEG (JFIF)", "\xff\xd8\xff\xe0\0\x10JFIF\0"s, nullptr, input_kind::jpeg},
        {"JPEG (Exif)", "\xff\xd8\xff\xe1\x12\x34" "Exif\0\0"s, nullptr, input_kind::jpeg},
        {"JPEG (tables first)", "\xff\xd8\xff\xdb\0\x43"s, nullptr, input_kind::jpeg},
        {"GIF 87a", "GIF87a\x40\x01"s, "GIF", input_kind::raw},
        {"GIF 89a", "GIF89a\x40\x01"s, "GIF", input_kind::raw},
        {"TIFF, little-endian", "II*\0\x08\0\0\0"s, "TIFF", input_kind::raw},
        {"TIFF, big-endian", "MM\0*\0\0\0\x08"s, "TIFF", input_kind::raw},
        {"BigTIFF", "II+\0\x08\0\0\0"s, "TIFF", input_kind::raw},
        {"BMP", "BM\x36\x10\x0e\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s, "BMP", input_kind::raw},
        {"WebP", "RIFF\x24\x10\0\0WEBPVP8 "s, nullptr, input_kind::webp},
        // Raw images that start alike but not with a whole signature stay raw.
        {"FF D8 FF FF", "\xff\xd8\xff\xff\0\0"s, nullptr, input_kind::raw},
        {"FF D8 then a sample", "\xff\xd8\x80\xe0"s, nullptr, input_kind::raw},
        {"BM, reserved words set", "BM\x36\x10\x0e\0\x01\0\0\0\x36\0\0\0\x28\0\0\0"s, nullptr, input_kind::raw},
        {"BM, no header size", "BM\x36\x10\x0e\0\0\0\0\0\x36\0\0\0\x29\0\0\0"s, nullptr, input_kind::raw},
        {"BM, too short to tell", "BM\x36\x10"s, nullptr, input_kind::raw},
        {"RIFF of sound", "RIFF\x24\x10\0\0WAVEfmt "s, nullptr, input_kind::raw},
        {"PNG signature cut", "\x89PNG\r\n"s, nullptr, input_kind::raw},
        {"GIF of another version", "GIF90a"s, nullptr, input_kind::raw},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> head(c.head.begin(), c.head.end());
        const input_decision d = choose_input(input_choice::automatic, "picture", head);
        EXPECT_EQ(c.kind, d.kind) << c.what;
        EXPECT_STREQ(c.refused ? c.refused : "", d.refused_format ? d.refused_format : "") << c.what;
        // A forced kind reads every file as that kind.
        const input_decision raw = choose_input(input_choice::raw, "picture.png", head);
        EXPECT_EQ(input_kind::raw, raw.kind) << c.what;
        EXPECT_EQ(nullptr, raw.refused_format) << c.what;
        EXPECT_EQ(input_kind::png, choose_input(input_choice::png, "picture.raw", head).kind) << c.what;
        EXPECT_EQ(input_kind::jpeg, choose_input(input_choice::jpeg, "picture.raw", head).kind) << c.what;
        EXPECT_EQ(input_kind::webp, choose_input(input_choice::webp, "picture.raw", head).kind) << c.what;
    }
    // A stream or graymap by name and start stays one.
    EXPECT_EQ(input_kind::stream, choose_input(input_choice::automatic, "x.vis", std::vector<std::uint8_t>{'@', 'A'}).kind);
}

} // namespace
} // namespace planeview
