// The PNG encoder's one entry, read back with libpng: every colour type from levels, from pixels or
// from indices into a palette (4-bit indices in a row of odd width), behind each row filter, rows once
// or twice, with or without the pHYs chunk; what it refuses; and an encoder kept from one picture to the
// next writing the bytes of a new one.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <string>
#include <string_view>
#include <vector>

#include "png/png_encoder.h"
#include "tests/snapshot/png_reader.h"

namespace planeview {
namespace {

constexpr int width = 7;   // odd, so that a row is no multiple of 4 bytes in any type
constexpr int height = 5;

// Levels that tell rows and columns apart, every level at least once.
std::vector<std::uint8_t> test_levels()
{
    std::vector<std::uint8_t> levels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            levels.push_back(static_cast<std::uint8_t>((x + 3 * y) % 8));
    return levels;
}

// Indices into a palette of count colours in turn, row after row, so that rows and columns differ.
std::vector<std::uint8_t> test_indices(int count)
{
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<std::uint8_t>((x + width * y) % count));
    return indices;
}

// count colours, none alike, none a gray.
std::vector<rgb> test_palette(int count)
{
    std::vector<rgb> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({static_cast<std::uint8_t>(7 * i), static_cast<std::uint8_t>(200 - 5 * i),
                           static_cast<std::uint8_t>(100 + i)});
    return colours;
}

// Pixel bytes of channels each, none alike in a row or column.
std::vector<std::uint8_t> test_pixels(std::size_t channels)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c)
                pixels.push_back(static_cast<std::uint8_t>(37 * x + 11 * y + 90 * static_cast<int>(c)));
    return pixels;
}

std::uint8_t channel(rgb colour, std::size_t k)
{
    return k == 0 ? colour.r : k == 1 ? colour.g : colour.b;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

const std::vector<rgb> eleven_colours = test_palette(11);      // 4-bit indices
const std::vector<rgb> twenty_colours = test_palette(20);      // 8-bit indices
const std::vector<rgb> all_colours = test_palette(256);        // the largest palette

struct colour_case {
    const char* name;
    png_colour colour;
    const std::array<rgb, 8>* level_colours;  // null: pixels, or indices into palette
    std::span<const rgb> palette;
    int colour_type;                          // the file's
    int bit_depth;
    int shown_channels;                       // 1 where every colour is a gray
};

const colour_case colour_cases[] = {
    {"gray_levels", png_colour::gray, &palette_colours(palette::gray), {}, 0, 8, 1},
    {"rgb_levels", png_colour::rgb, &palette_colours(palette::z100), {}, 2, 8, 3},
    {"indexed_levels", png_colour::indexed, &palette_colours(palette::z100), {}, 3, 4, 3},
    {"indexed_grays", png_colour::indexed, &palette_colours(palette::gray), {}, 3, 4, 1},
    {"gray_pixels", png_colour::gray, nullptr, {}, 0, 8, 1},
    {"rgb_pixels", png_colour::rgb, nullptr, {}, 2, 8, 3},
    {"indices_of_11", png_colour::indexed, nullptr, eleven_colours, 3, 4, 3},
    {"indices_of_20", png_colour::indexed, nullptr, twenty_colours, 3, 8, 3},
    {"indices_of_256", png_colour::indexed, nullptr, all_colours, 3, 8, 3},
};

const struct {
    const char* name;
    png_filter filter;
} filters[] = {
    {"none", png_filter::none},       {"sub", png_filter::sub},     {"up", png_filter::up},
    {"average", png_filter::average}, {"paeth", png_filter::paeth}, {"per_row", png_filter::per_row},
};

TEST(png_encoder, writes_each_colour_filter_and_shape_as_described)
{
    const std::vector<std::uint8_t> levels = test_levels();
    for (const colour_case& c : colour_cases)
        for (const auto& f : filters)
            for (const bool doubled : {false, true})
                for (const bool tall_pixels : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + " " + f.name + (doubled ? " doubled" : "") +
                                 (tall_pixels ? " pHYs" : ""));
                    const std::size_t pixel_channels = c.colour == png_colour::rgb ? 3 : 1;  // of the samples
                    const bool indices = !c.palette.empty();
                    const std::vector<std::uint8_t> samples =
                        c.level_colours ? levels
                        : indices       ? test_indices(static_cast<int>(c.palette.size()))
                                        : test_pixels(pixel_channels);
                    const png_description description{.width = width, .height = height, .colour = c.colour,
                                                      .level_colours = c.level_colours, .rows_doubled = doubled,
                                                      .tall_pixels = tall_pixels, .filter = f.filter,
                                                      .palette = c.palette};
                    std::vector<std::uint8_t> png;
                    ASSERT_TRUE(png_encoder().encode(samples, description, png));

                    const auto shown = testing_png::decode_png(as_text(png));
                    const int repeat = doubled ? 2 : 1;
                    ASSERT_EQ(width, shown.width);
                    ASSERT_EQ(height * repeat, shown.height);
                    EXPECT_EQ(c.colour_type, shown.colour_type);
                    EXPECT_EQ(c.bit_depth, shown.bit_depth);
                    EXPECT_EQ(tall_pixels, shown.has_phys);
                    if (tall_pixels) {
                        EXPECT_EQ(2u, shown.phys_x);
                        EXPECT_EQ(1u, shown.phys_y);
                        EXPECT_EQ(0, shown.phys_unit);
                    }
                    ASSERT_EQ(c.shown_channels, shown.channels);
                    if (c.colour == png_colour::indexed) {
                        ASSERT_EQ(std::size_t{width} * static_cast<std::size_t>(shown.height), shown.indices.size());
                    }
                    const std::vector<std::uint8_t>& wanted_indices = c.level_colours ? levels : samples;
                    const auto shown_channels = static_cast<std::size_t>(c.shown_channels);
                    for (int y = 0; y < shown.height; ++y)
                        for (int x = 0; x < width; ++x) {
                            const std::size_t at = static_cast<std::size_t>(y / repeat) * std::size_t{width} +
                                                   static_cast<std::size_t>(x);
                            if (c.colour == png_colour::indexed) {
                                const std::size_t pixel = static_cast<std::size_t>(y) * std::size_t{width} +
                                                          static_cast<std::size_t>(x);
                                ASSERT_EQ(wanted_indices[at], shown.indices[pixel]) << x << "," << y;
                            }
                            for (std::size_t k = 0; k < shown_channels; ++k) {
                                const std::uint8_t want = c.level_colours ? channel((*c.level_colours)[levels[at]], k)
                                                          : indices       ? channel(c.palette[samples[at]], k)
                                                                          : samples[at * pixel_channels + k];
                                ASSERT_EQ(want, shown.at(x, y)[k]) << x << "," << y << " channel " << k;
                            }
                        }
                }
}

// The filter byte in front of each row of a PNG of one IDAT with rows of row_bytes.
std::vector<int> filter_types(const std::vector<std::uint8_t>& png, std::size_t row_bytes, std::size_t rows)
{
    std::size_t at = 8;
    while (at + 8 <= png.size() && std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) != "IDAT")
        at += 12 + (std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 | png[at + 3]);
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    std::vector<std::uint8_t> raw(rows * (row_bytes + 1));
    libdeflate_decompressor* inflate = libdeflate_alloc_decompressor();
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflate, &png[at + 8], length, raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(inflate);
    std::vector<int> types;
    if (result != LIBDEFLATE_SUCCESS)
        return types;
    for (std::size_t y = 0; y < rows; ++y)
        types.push_back(raw[y * (row_bytes + 1)]);
    return types;
}

// Rows each best served by a known filter: a ramp (Sub: all 10s), the same again (Up: all 0s, which
// Paeth ties, Up coming first), one gray (Sub: all 0s but the first), and 0 and 255 in turn (none:
// bytes of 0 and -1).
TEST(png_encoder, per_row_takes_each_rows_filter_of_the_least_sum)
{
    constexpr int ramp_width = 8;
    std::vector<std::uint8_t> pixels;
    for (int repeat = 0; repeat < 2; ++repeat)
        for (int x = 0; x < ramp_width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(10 * (x + 1)));
    pixels.insert(pixels.end(), ramp_width, 200);
    for (int x = 0; x < ramp_width; ++x)
        pixels.push_back(x % 2 ? 255 : 0);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(png_encoder().encode(
        pixels, {.width = ramp_width, .height = 4, .colour = png_colour::gray, .filter = png_filter::per_row}, png));
    EXPECT_EQ((std::vector<int>{1, 2, 1, 0}), filter_types(png, ramp_width, 4));
    EXPECT_EQ(pixels, testing_png::decode_png(as_text(png)).pixels);
}

TEST(png_encoder, refuses_sizes_short_samples_and_a_palette_without_colours)
{
    const std::vector<std::uint8_t> levels = test_levels();
    const std::vector<std::uint8_t> rgb_pixels = test_pixels(3);
    const auto* z100 = &palette_colours(palette::z100);
    const std::vector<rgb> too_many_colours = test_palette(257);
    const struct {
        const char* name;
        std::span<const std::uint8_t> samples;
        png_description description;
    } cases[] = {
        {"no width", levels, {.width = 0, .height = height, .level_colours = z100}},
        {"negative height", levels, {.width = width, .height = -1, .level_colours = z100}},
        {"a level short", std::span(levels).first(levels.size() - 1), {.width = width, .height = height, .level_colours = z100}},
        {"levels for rgb pixels", levels, {.width = width, .height = height, .colour = png_colour::rgb}},
        {"an rgb byte short", std::span(rgb_pixels).first(rgb_pixels.size() - 1),
         {.width = width, .height = height, .colour = png_colour::rgb}},
        {"indexed without colours", levels, {.width = width, .height = height, .colour = png_colour::indexed}},
        {"an index short", std::span(levels).first(levels.size() - 1),
         {.width = width, .height = height, .colour = png_colour::indexed, .level_colours = z100}},
        {"an index beyond the palette", levels,  // levels reach 7
         {.width = width, .height = height, .colour = png_colour::indexed,
          .palette = std::span(eleven_colours).first(7)}},
        {"a palette of 257 colours", levels,
         {.width = width, .height = height, .colour = png_colour::indexed, .palette = too_many_colours}},
    };
    png_encoder encoder;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> png;
        EXPECT_FALSE(encoder.encode(c.samples, c.description, png)) << c.name;
    }
    // The same encoder still encodes after refusing.
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(encoder.encode(levels, {.width = width, .height = height, .level_colours = z100}, png));
}

// The kept buffers and compressor carry nothing from one picture into the next: a larger picture
// before a smaller one, another colour type, another compression level.
TEST(png_encoder, a_kept_encoder_writes_the_bytes_of_a_new_one)
{
    const std::vector<std::uint8_t> levels = test_levels();
    const std::vector<std::uint8_t> rgb_pixels = test_pixels(3);
    const auto* z100 = &palette_colours(palette::z100);
    const struct {
        std::span<const std::uint8_t> samples;
        png_description description;
    } pictures[] = {
        {levels, {.width = width, .height = height, .colour = png_colour::rgb, .level_colours = z100, .rows_doubled = true}},
        {std::span(levels).first(width), {.width = width, .height = 1, .level_colours = z100, .tall_pixels = true}},
        {rgb_pixels, {.width = width, .height = height, .colour = png_colour::rgb, .level = 9}},
        {levels, {.width = width, .height = height, .colour = png_colour::indexed, .level_colours = z100}},
        {std::span(levels).first(3), {.width = 3, .height = 1, .colour = png_colour::gray, .level_colours = z100}},
        {rgb_pixels, {.width = width, .height = height, .colour = png_colour::rgb, .filter = png_filter::per_row}},
        {levels, {.width = width, .height = height, .colour = png_colour::indexed, .palette = twenty_colours}},
    };
    png_encoder kept;
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        std::vector<std::uint8_t> from_kept;
        std::vector<std::uint8_t> from_new;
        ASSERT_TRUE(kept.encode(pictures[i].samples, pictures[i].description, from_kept)) << i;
        ASSERT_TRUE(png_encoder().encode(pictures[i].samples, pictures[i].description, from_new)) << i;
        EXPECT_EQ(from_new, from_kept) << "picture " << i;
    }
}

} // namespace
} // namespace planeview
