// The terminal picture: the pixel buffer, what libchafa makes of it, and the tmux wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "case_name.h"
#include "terminal_picture.h"

using namespace planeview;

namespace {

// Every level in stripes that change at every pixel and every row, so that any blur or row slip shows.
std::unique_ptr<frame> striped_frame()
{
    auto f = std::make_unique<frame>();
    for (int y = 0; y < frame::height; ++y)
        for (int x = 0; x < frame::width; ++x)
            f->levels[static_cast<std::size_t>(y * frame::width + x)] =
                static_cast<std::uint8_t>((x + 3 * y) % 8);
    return f;
}

rgb pixel_at(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

const picture_layout full_kitty{64, 23, 10, 20, 640, 450, 640, 460};

TEST(picture_pixels, doubles_rows_and_pads_with_black)
{
    const auto picture = striped_frame();
    for (palette p : {palette::gray, palette::z100}) {
        const auto& table = palette_colours(p);
        const auto pixels = picture_pixels(*picture, p, full_kitty);
        ASSERT_EQ(640u * 460u * 3u, pixels.size());
        for (int y = 0; y < 460; ++y)
            for (int x = 0; x < 640; ++x) {
                const rgb expected = y < 450 ? table[static_cast<std::size_t>(picture->level(x, y / 2))] : rgb{0, 0, 0};
                ASSERT_EQ(expected, pixel_at(pixels, 640, x, y)) << x << "," << y;
            }
    }
}

TEST(picture_pixels, scaled_down_keeps_only_palette_colours_from_the_right_places)
{
    const auto picture = striped_frame();
    const picture_layout half{32, 12, 10, 20, 320, 225, 320, 240};
    const auto& table = palette_colours(palette::gray);
    const auto pixels = picture_pixels(*picture, palette::gray, half);
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(table[static_cast<std::size_t>(picture->level(2 * x, y))], pixel_at(pixels, 320, x, y));
}

// Decodes standard base64, skipping nothing: the kitty payloads contain no whitespace.
std::vector<std::uint8_t> from_base64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const auto value = alphabet.find(c);
        if (value == std::string::npos)
            throw std::runtime_error("not base64");
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

struct kitty_image {
    std::map<std::string, std::string> keys;  // of the first command
    std::vector<std::uint8_t> data;
};

// Splits kitty graphics commands (ESC _ G keys ; payload ESC \) and joins their payloads, each
// encoded on its own.
kitty_image parse_kitty(const std::string& out)
{
    kitty_image image;
    std::size_t at = 0;
    bool first = true;
    while ((at = out.find("\033_G", at)) != std::string::npos) {
        const std::size_t end = out.find("\033\\", at);
        const std::string body = out.substr(at + 3, end - at - 3);
        const std::size_t semicolon = body.find(';');
        if (first) {
            std::string keys = body.substr(0, semicolon);
            std::size_t k = 0;
            while (k < keys.size()) {
                const std::size_t comma = std::min(keys.find(',', k), keys.size());
                const std::string pair = keys.substr(k, comma - k);
                image.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
                k = comma + 1;
            }
            first = false;
        }
        if (semicolon != std::string::npos) {
            const auto chunk = from_base64(body.substr(semicolon + 1));
            image.data.insert(image.data.end(), chunk.begin(), chunk.end());
        }
        at = end + 2;
    }
    return image;
}

TEST(terminal_image, kitty_image_is_the_buffer_pixel_for_pixel)
{
    const auto picture = striped_frame();
    const terminal_choice kitty{terminal_graphics::kitty, symbol_colours::direct, false};
    const std::string out = terminal_image(*picture, palette::z100, kitty, full_kitty);
    const kitty_image image = parse_kitty(out);
    ASSERT_EQ("640", image.keys.at("s"));
    ASSERT_EQ("460", image.keys.at("v"));
    ASSERT_EQ("32", image.keys.at("f"));  // RGBA
    ASSERT_EQ(640u * 460u * 4u, image.data.size());

    const auto expected = picture_pixels(*picture, palette::z100, full_kitty);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < 640u * 460u; ++i)
        wrong += image.data[4 * i] != expected[3 * i] || image.data[4 * i + 1] != expected[3 * i + 1] ||
                 image.data[4 * i + 2] != expected[3 * i + 2];
    EXPECT_EQ(0u, wrong);
}

// The distinct colours that a sixel image draws with: the definitions (# n ; 2 ; r ; g ; b) of the
// registers it selects (# n followed by sixel data).
std::set<std::string> sixel_colours_used(const std::string& out)
{
    std::map<std::string, std::string> defined;
    std::set<std::string> selected;
    std::size_t at = 0;
    while ((at = out.find('#', at)) != std::string::npos) {
        std::size_t end = at + 1;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end])))
            ++end;
        const std::string number = out.substr(at + 1, end - at - 1);
        if (end < out.size() && out[end] == ';') {
            std::size_t stop = end;
            while (stop < out.size() && (std::isdigit(static_cast<unsigned char>(out[stop])) || out[stop] == ';'))
                ++stop;
            defined[number] = out.substr(end, stop - end);
            end = stop;
        } else {
            selected.insert(number);
        }
        at = end;
    }
    std::set<std::string> colours;
    for (const std::string& n : selected)
        colours.insert(defined.at(n));
    return colours;
}

TEST(terminal_image, sixels_cover_whole_bands_with_the_eight_levels_only)
{
    const auto picture = striped_frame();
    const terminal_choice sixels{terminal_graphics::sixels, symbol_colours::direct, false};
    for (const picture_layout& layout : {picture_layout{64, 23, 10, 20, 640, 450, 640, 456},
                                         picture_layout{32, 11, 10, 20, 312, 216, 320, 216}}) {
        const std::string out = terminal_image(*picture, palette::gray, sixels, layout);
        const std::string raster = "\"1;1;" + std::to_string(layout.buffer_width) + ";" +
                                   std::to_string(layout.buffer_height);
        EXPECT_NE(std::string::npos, out.find(raster)) << raster;
        // Squeezing or stretching would blend neighbours into more than the eight grays.
        EXPECT_EQ(8u, sixel_colours_used(out).size()) << layout.image_width;
    }
}

TEST(terminal_image, symbols_fill_the_layout_rows)
{
    const auto picture = striped_frame();
    const picture_layout layout{65, 23, 0, 0, 640, 450, 640, 450};
    struct colour_case {
        symbol_colours colours;
        bool escapes;
    };
    for (const colour_case& c : {colour_case{symbol_colours::direct, true}, colour_case{symbol_colours::indexed_16, true},
                                 colour_case{symbol_colours::none, false}}) {
        const std::string out =
            terminal_image(*picture, palette::gray, {terminal_graphics::symbols, c.colours, false}, layout);
        EXPECT_EQ(22, std::count(out.begin(), out.end(), '\n'));
        EXPECT_EQ(c.escapes, out.find('\033') != std::string::npos);
    }
}

} // namespace
