#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "machine/frame.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/raw_row_source.h"
#include "render/row_render.h"
#include "tests/viewer/worked_pictures.h"

namespace planeview {
namespace {

// Renders the raw image through the program's render loop and reads the screen back.
std::unique_ptr<frame> render(emulated_screen& screen, const std::string& raw)
{
    memory_input bytes({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
    raw_row_source rows(bytes);
    EXPECT_EQ(video_memory::height, render_picture(rows, screen));
    return std::make_unique<frame>(read_frame(screen.memory));
}

std::string noise_raw(unsigned seed)
{
    std::mt19937 generator(seed);
    std::string raw(std::size_t{256} * 225, '\0');
    for (char& c : raw)
        c = static_cast<char>(generator() & 0xFF);
    return raw;
}

class worked_picture : public testing::TestWithParam<int> {};

TEST_P(worked_picture, every_level_follows_the_rule)
{
    auto screen = std::make_unique<emulated_screen>();
    const auto picture = render(*screen, worked::uniform_raw(GetParam()));
    worked::expect_worked_levels(GetParam(), [&](int x, int y) { return picture->level(x, y); });
}

INSTANTIATE_TEST_SUITE_P(uniform, worked_picture, testing::ValuesIn(worked::worked_values));

TEST(row_render, second_picture_does_not_depend_on_the_first)
{
    const std::string second = noise_raw(2);
    auto fresh = std::make_unique<emulated_screen>();
    const auto alone = render(*fresh, second);
    for (const std::string& first : {noise_raw(1), worked::uniform_raw(255), worked::uniform_raw(0)}) {
        auto screen = std::make_unique<emulated_screen>();
        render(*screen, first);
        EXPECT_EQ(alone->levels, render(*screen, second)->levels);
    }
}

TEST(row_render, screens_rendering_at_once_match_each_alone)
{
    constexpr unsigned screens = 4;
    std::vector<std::string> raws;
    std::vector<std::unique_ptr<frame>> alone;
    for (unsigned i = 0; i < screens; ++i) {
        raws.push_back(noise_raw(10 + i));
        auto screen = std::make_unique<emulated_screen>();
        alone.push_back(render(*screen, raws.back()));
    }
    std::vector<std::unique_ptr<frame>> together(screens);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < screens; ++i)
        threads.emplace_back([&, i] {
            auto screen = std::make_unique<emulated_screen>();
            for (int round = 0; round < 3; ++round)
                together[i] = render(*screen, raws[i]);
        });
    for (std::thread& t : threads)
        t.join();
    for (unsigned i = 0; i < screens; ++i)
        EXPECT_EQ(alone[i]->levels, together[i]->levels) << "screen " << i;
}

TEST(expand_row, interpolates_two_values_between_neighbours)
{
    const struct {
        std::uint8_t s, t;
        std::int16_t expanded[3];
    } cases[] = {
        {0, 10, {0, 3, 6}}, {10, 0, {10, 7, 4}}, {0, 2, {0, 0, 0}}, {255, 0, {255, 170, 85}}, {7, 7, {7, 7, 7}},
    };
    row_renderer renderer;
    renderer.start_picture();
    for (const auto& c : cases) {
        std::uint8_t row[row_samples] = {};
        row[100] = c.s;
        row[101] = c.t;
        renderer.expand_row(row);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.expanded[k], renderer.current_row()[300 + k]) << int(c.s) << "->" << int(c.t) << " +" << k;
    }
}

TEST(dither_row, writes_errors_only_inside_the_visible_window)
{
    std::uint8_t row[row_samples];
    for (int i = 0; i < row_samples; ++i)
        row[i] = static_cast<std::uint8_t>(i);
    auto memory = std::make_unique<video_memory>();
    row_renderer renderer;
    renderer.start_picture();
    renderer.expand_row(row);
    const std::vector<std::int16_t> expanded(renderer.current_row(), renderer.current_row() + expanded_length);
    renderer.dither_row(*memory, 0);
    for (int j = 0; j < expanded_length; ++j) {
        if (j < first_shown || j >= first_shown + 640) {
            EXPECT_EQ(expanded[static_cast<std::size_t>(j)], renderer.current_row()[j]) << j;
        }
    }
}

TEST(swap_rows, hands_the_row_just_diffused_to_the_next_as_its_row_above)
{
    std::uint8_t row[row_samples];
    for (int i = 0; i < row_samples; ++i)
        row[i] = static_cast<std::uint8_t>(3 * i);
    auto memory = std::make_unique<video_memory>();
    row_renderer renderer;
    renderer.start_picture();
    renderer.expand_row(row);
    renderer.dither_row(*memory, 0);
    const std::vector<std::int16_t> errors(renderer.current_row(), renderer.current_row() + expanded_length);
    renderer.swap_rows();
    EXPECT_EQ(errors, std::vector<std::int16_t>(renderer.previous_row(), renderer.previous_row() + expanded_length));
    // The next row's first visible pixel takes its error from above and above left.
    renderer.expand_row(row);
    const std::int16_t value = renderer.current_row()[first_shown];
    const dither_result expected =
        dither_pixel(value, renderer.current_row()[first_shown - 1], errors[first_shown], errors[first_shown - 1]);
    renderer.dither_row(*memory, 1);
    EXPECT_EQ(expected.error, renderer.current_row()[first_shown]);
    EXPECT_EQ(expected.level, read_frame(*memory).level(0, 1));
}

TEST(start_picture, clears_the_previous_row)
{
    std::uint8_t row[row_samples];
    std::fill(std::begin(row), std::end(row), 200);
    row_renderer renderer;
    renderer.start_picture();
    renderer.expand_row(row);
    renderer.swap_rows();
    renderer.expand_row(row);  // both rows now hold 200s
    renderer.start_picture();
    for (int j = 0; j < expanded_length; ++j)
        ASSERT_EQ(0, renderer.previous_row()[j]) << j;
}

TEST(dither_pixel, follows_the_weights_and_the_signed_16_bit_arithmetic)
{
    const struct {
        const char* what;
        std::int16_t value, left, above, above_left;
        dither_result expected;
    } cases[] = {
        // 5 x 128 / 8 = 80 added; 208 / 32 = 6; 208 - 216.
        {"first pixel of the 128 picture", 128, 128, 0, 0, {6, -8}},
        // (5 x -8) / 8 = -5 toward zero; 123 / 32 = 3; 123 - 108.
        {"second pixel of the 128 picture", 128, -8, 0, 0, {3, 15}},
        // (2 x 16 + 8) / 8 = 5.
        {"above and above-left", 0, 0, 16, 8, {0, 5}},
        // v = -40: q = -1 (toward zero), level limited to 0, error -40 + 36 with the unlimited q.
        {"negative value", -40, 0, 0, 0, {0, -4}},
        // v = 300: q = 9, level limited to 7, error 300 - 324.
        {"above the top level", 300, 0, 0, 0, {7, -24}},
        // 5 x 7000 = 35000 wraps to -30536; / 8 = -3817; v = -3717; q = -116; -3717 + 4176.
        {"16-bit wrap of the sum", 100, 7000, 0, 0, {0, 459}},
        // 32000 + 1000 wraps to -32536; q = -1016; error -32536 + 36576 = 4040.
        {"16-bit wrap of the value", 32000, 1600, 0, 0, {0, 4040}},
    };
    for (const auto& c : cases) {
        const dither_result got = dither_pixel(c.value, c.left, c.above, c.above_left);
        EXPECT_EQ(c.expected.level, got.level) << c.what;
        EXPECT_EQ(c.expected.error, got.error) << c.what;
    }
}

TEST(wrap16, keeps_the_low_16_bits_as_twos_complement)
{
    EXPECT_EQ(-30536, wrap16(35000));
    EXPECT_EQ(32767, wrap16(-32769));
    EXPECT_EQ(0, wrap16(65536));
}

} // namespace
} // namespace planeview
