// The terminal picture: what is sent, decoded as a terminal would, against the frame with its rows
// doubled, at every terminal width; and the symbols libchafa makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "hosts/terminal/level_image.h"
#include "hosts/terminal/sixel_image.h"
#include "hosts/terminal/terminal_picture.h"
#include "tests/hosts/image_decoders.h"

using namespace planeview;

namespace {

// Every level in stripes that change at every pixel and every row, so that any blur, shear or row slip
// shows.
std::unique_ptr<frame> striped_frame()
{
    auto f = std::make_unique<frame>();
    for (int y = 0; y < frame::height; ++y)
        for (int x = 0; x < frame::width; ++x)
            f->levels[static_cast<std::size_t>(y) * frame::width + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x + 3 * y) % 8);
    return f;
}

// The colour the picture should have at (x, y) of a width x height image: at 640 x 450 the frame with
// rows doubled; smaller, the nearest pixel of it.
rgb expected_at(const frame& picture, palette colours, int width, int height, int x, int y)
{
    const int level = picture.level(x * frame::width / width, y * 2 * frame::height / height / 2);
    return palette_colours(colours)[static_cast<std::size_t>(level)];
}

// How many pixels of image differ from the frame by more than tolerance in a channel, or are not drawn.
std::size_t wrong_pixels(const decoded::picture& image, const frame& picture, palette colours, int tolerance)
{
    std::size_t wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto& got = image.at(x, y);
            const rgb want = expected_at(picture, colours, image.width, image.height, x, y);
            wrong += !got || std::abs(got->r - want.r) > tolerance || std::abs(got->g - want.g) > tolerance ||
                     std::abs(got->b - want.b) > tolerance;
        }
    return wrong;
}

TEST(scale_frame, full_size_is_the_frame_with_rows_doubled)
{
    const auto picture = striped_frame();
    const level_image image = scale_frame(*picture, 640, 450);
    ASSERT_EQ(640u * 450u, image.levels.size());
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(picture->level(x, y / 2), image.level(x, y)) << x << "," << y;
}

TEST(scale_frame, half_size_takes_every_other_pixel)
{
    const auto picture = striped_frame();
    const level_image image = scale_frame(*picture, 320, 225);
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(picture->level(2 * x, y), image.level(x, y)) << x << "," << y;
}

TEST(sixel_percentage, rounds_to_the_nearest)
{
    // The gray levels: truncating would give 14, 28, 42, 57, 71, 85 and lose up to 3 levels on the way back.
    const int expected[] = {0, 14, 29, 43, 57, 71, 86, 100};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], sixel_percentage(palette_colours(palette::gray)[i].r)) << i;
}

struct width_case {
    int columns;
    int cell_width, cell_height;
};

// Terminal widths around the picture's own (640 pixels) and odd cell widths: 3 x width bytes a row are
// not a multiple of 4 for most of them.
class every_width : public testing::TestWithParam<width_case> {};

TEST_P(every_width, kitty_sends_the_exact_pixels_as_png)
{
    const width_case& c = GetParam();
    const auto picture = striped_frame();
    const picture_layout layout = layout_picture(terminal_graphics::kitty, {c.columns, 40, c.cell_width, c.cell_height});
    const std::string out = terminal_image(*picture, palette::z100, {terminal_graphics::kitty}, layout).value();
    const decoded::kitty_commands commands = decoded::parse_kitty(out);
    EXPECT_EQ("T", commands.keys.at("a"));
    EXPECT_EQ("100", commands.keys.at("f"));
    EXPECT_EQ(std::to_string(kitty_picture_id()), commands.keys.at("i"));
    EXPECT_EQ("2", commands.keys.at("q"));  // no answers to mistake for keys
    EXPECT_LE(commands.longest_chunk, 4096u);
    const decoded::picture image = decoded::from_png(decoded::from_base64(commands.payload));
    ASSERT_EQ(layout.image_width, image.width);
    ASSERT_EQ(layout.image_height, image.height);
    EXPECT_EQ(0u, wrong_pixels(image, *picture, palette::z100, 0));
}

TEST_P(every_width, sixels_send_every_level_within_one_on_the_background)
{
    const width_case& c = GetParam();
    const auto picture = striped_frame();
    const picture_layout layout = layout_picture(terminal_graphics::sixels, {c.columns, 40, c.cell_width, c.cell_height});
    const std::string out = terminal_image(*picture, palette::gray, {terminal_graphics::sixels}, layout).value();
    // P2 = 1: what no colour sets stays the terminal's background, so nothing pads the picture.
    EXPECT_EQ(0u, out.find("\033P0;1;0q"));
    const decoded::picture image = decoded::from_sixels(out);
    ASSERT_EQ(layout.image_width, image.width);
    ASSERT_EQ(layout.image_height, image.height);
    EXPECT_EQ(0u, wrong_pixels(image, *picture, palette::gray, 1));
}

TEST_P(every_width, iterm2_sends_the_exact_pixels_at_their_size)
{
    const width_case& c = GetParam();
    const auto picture = striped_frame();
    const picture_layout layout = layout_picture(terminal_graphics::iterm2, {c.columns, 40, c.cell_width, c.cell_height});
    const std::string out = terminal_image(*picture, palette::gray, {terminal_graphics::iterm2}, layout).value();
    const decoded::iterm2_file file = decoded::parse_iterm2(out);
    EXPECT_EQ("1", file.arguments.at("inline"));
    EXPECT_EQ(std::to_string(layout.image_width) + "px", file.arguments.at("width"));
    EXPECT_EQ(std::to_string(layout.image_height) + "px", file.arguments.at("height"));
    EXPECT_EQ(std::to_string(file.file.size()), file.arguments.at("size"));
    const decoded::picture image = decoded::from_png(file.file);
    ASSERT_EQ(layout.image_width, image.width);
    ASSERT_EQ(layout.image_height, image.height);
    EXPECT_EQ(0u, wrong_pixels(image, *picture, palette::gray, 0));
}

INSTANTIATE_TEST_SUITE_P(
    terminals, every_width,
    testing::Values(width_case{120, 6, 13}, width_case{107, 6, 13}, width_case{100, 6, 13}, width_case{59, 10, 20},
                    width_case{60, 10, 20}, width_case{61, 10, 20}, width_case{64, 10, 20}, width_case{80, 10, 20},
                    width_case{71, 9, 17}, width_case{72, 9, 17}, width_case{200, 9, 17}, width_case{33, 7, 15}),
    [](const testing::TestParamInfo<width_case>& info) {
        return std::to_string(info.param.columns) + "_columns_of_" + std::to_string(info.param.cell_width) + "x" +
               std::to_string(info.param.cell_height);
    });

TEST(terminal_image, symbols_fill_the_layout_rows)
{
    const auto picture = striped_frame();
    const picture_layout layout{65, 23, 0, 0, 640, 450};
    struct colour_case {
        symbol_colours colours;
        bool escapes;
    };
    for (const colour_case& c : {colour_case{symbol_colours::direct, true}, colour_case{symbol_colours::indexed_16, true},
                                 colour_case{symbol_colours::none, false}}) {
        const std::string out = terminal_image(*picture, palette::gray, {terminal_graphics::symbols, c.colours, false}, layout).value();
        EXPECT_EQ(22, std::count(out.begin(), out.end(), '\n'));
        EXPECT_EQ(c.escapes, out.find('\033') != std::string::npos);
    }
}

} // namespace
