/*
 * Checks the rendering from raw bytes to screen planes, on whole pictures and on the single steps
 * below them. A row of samples is expanded to three values per sample, diffused in place into
 * levels and errors, and swapped so that its errors become the row above for the next one;
 * start_picture has to come first. The faster routines that take a batch of rows or a whole row of
 * pixels are held to the exact memory and error rows that the simple ones leave. Further tests
 * cover state that could leak between pictures, cleared screens or threads, and the 16-bit
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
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
    // The cast lets the characters of the string be read as samples from 0 to 255, whatever the
    // sign of char.
    memory_input bytes({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
    raw_row_source rows(bytes);
    // The renderer returns how many rows it drew. The full height is expected here, so raw has to
    // hold at least 225 rows of 256 bytes; the test with a short picture uses its own helper.
    EXPECT_EQ(video_memory::height, render_picture(rows, screen));
    return std::make_unique<frame>(read_frame(screen.memory));
}

std::string noise_raw(unsigned seed)
{
    // The standard fixes the sequence mt19937 gives for a seed, so the same seed makes the same
    // picture in every run and on every platform.
    std::mt19937 generator(seed);
    std::string raw(std::size_t{256} * 225, '\0');
    for (char& c : raw)
        c = static_cast<char>(generator() & 0xFF);
    return raw;
}

// The parameter is the sample value that fills the whole picture.
class worked_picture : public testing::TestWithParam<int> {};

TEST_P(worked_picture, every_level_follows_the_rule)
{
    auto screen = std::make_unique<emulated_screen>();
    const auto picture = render(*screen, worked::uniform_raw(GetParam()));
    // The expected levels come from the same helper that the program's tests apply to snapshots,
    // here fed from the screen memory with no file in between.
    worked::expect_worked_levels(GetParam(), [&](int x, int y) { return picture->level(x, y); });
}

INSTANTIATE_TEST_SUITE_P(uniform, worked_picture, testing::ValuesIn(worked::worked_values));

TEST(row_render, second_picture_does_not_depend_on_the_first)
{
    // The second picture is drawn once on a new screen as the reference, then after noise, all 255
    // and all 0. Levels or errors left over from a first picture would change it.
    const std::string second = noise_raw(2);
    auto fresh = std::make_unique<emulated_screen>();
    const auto alone = render(*fresh, second);
    for (const std::string& first : {noise_raw(1), worked::uniform_raw(255), worked::uniform_raw(0)}) {
        auto screen = std::make_unique<emulated_screen>();
        render(*screen, first);
        EXPECT_EQ(alone->levels, render(*screen, second)->levels);
    }
}

// Each picture is rendered alone first, and that result is the reference. The threads share no
// screen, so a difference can only come from state that the renderer keeps outside the screen it
// is given.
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
    // The index is captured by value because the loop changes it while the threads run. Each
    // thread writes its own element of a vector that is already at full size, and the raws are
    // just read, so no lock is needed.
    for (unsigned i = 0; i < screens; ++i)
        threads.emplace_back([&, i] {
            auto screen = std::make_unique<emulated_screen>();
            // Repeating the picture makes it likelier that the threads overlap, and draws the
            // later rounds on a used screen.
            for (int round = 0; round < 3; ++round)
                together[i] = render(*screen, raws[i]);
        });
    // The results may be read only after the threads that write them have been joined.
    for (std::thread& t : threads)
        t.join();
    for (unsigned i = 0; i < screens; ++i)
        EXPECT_EQ(alone[i]->levels, together[i]->levels) << "screen " << i;
}

// Every byte of the three planes, the control register and its write count.
void expect_same_memory(const video_memory& want, const video_memory& got, const std::string& what)
{
    EXPECT_EQ(want.control(), got.control()) << what;
    EXPECT_EQ(want.control_writes(), got.control_writes()) << what;
    // Differences are counted and checked once, so a wrong plane gives one failure and not
    // thousands. The offset is counted in std::size_t and narrowed for the call, so the loop would
    // end even with a plane of 65536 bytes, a count that 16 bits cannot reach.
    int differing = 0;
    for (int p = 0; p < video_memory::plane_count; ++p)
        for (std::size_t offset = 0; offset < video_memory::plane_bytes; ++offset)
            differing += want.shown_byte(p, static_cast<std::uint16_t>(offset)) != got.shown_byte(p, static_cast<std::uint16_t>(offset));
    EXPECT_EQ(0, differing) << what;
}

// The diffusion's two error rows, as they stand.
void expect_same_rows(const row_renderer& want, const row_renderer& got, const std::string& what)
{
    EXPECT_TRUE(std::equal(want.current_row(), want.current_row() + expanded_length, got.current_row())) << what;
    EXPECT_TRUE(std::equal(want.previous_row(), want.previous_row() + expanded_length, got.previous_row())) << what;
}

// A screen that drew pictures and was cleared is a new screen: the same memory, control register and
// count of its writes, the same error rows, and whatever comes next drawn as on a new one, a short
// picture (whose undrawn rows show what the screen held) included.
TEST(clear_screen, leaves_the_state_of_a_new_screen)
{
    // 100 rows of 256 bytes and 17 bytes more, so 100 rows are drawn and the rows from 100 down
    // keep what the screen held.
    const std::string short_picture = noise_raw(5).substr(0, std::size_t{256} * 100 + 17);
    // Returns the number of rows drawn and leaves the check to the caller, since render() insists
    // on a full picture.
    const auto draw = [](emulated_screen& screen, const std::string& raw) {
        memory_input bytes({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
        raw_row_source rows(bytes);
        return render_picture(rows, screen);
    };
    for (const std::string& first : {noise_raw(3), worked::uniform_raw(255), worked::uniform_raw(170, 37)}) {
        auto used = std::make_unique<emulated_screen>();
        draw(*used, first);
        draw(*used, first);
        clear_screen(*used);
        auto fresh = std::make_unique<emulated_screen>();
        // The states are compared before anything is drawn on the new screen, then again after the
        // same short picture on both. The second comparison catches leftovers that show only once
        // drawing goes on.
        expect_same_memory(fresh->memory, used->memory, "cleared");
        expect_same_rows(fresh->renderer, used->renderer, "cleared");
        EXPECT_EQ(100, draw(*fresh, short_picture));
        EXPECT_EQ(100, draw(*used, short_picture));
        expect_same_memory(fresh->memory, used->memory, "the short picture after");
        expect_same_rows(fresh->renderer, used->renderer, "the short picture after");
    }
}

TEST(render_rows, leaves_what_the_rows_one_at_a_time_leave)
{
    // The reference goes row by row through expand_row, dither_row and swap_rows; the other
    // renderer takes the same rows in two batches. Memory and both error rows have to agree
    // afterwards.
    std::mt19937 generator(31);
    // Noise, rows of the extremes that drive the errors furthest, and four rows whose pairs of samples
    // hold every difference from -255 to 255 (the enlargement's division by 3).
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(row_samples) * 2 * row_renderer::batch_rows);
    // The first half is noise. The second half alternates three samples of 255 with three of 0.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i < rows.size() / 2 ? static_cast<std::uint8_t>(generator()) : (i / 3) % 2 ? 255 : 0;
    for (int q = 0; q < 4; ++q)
        for (int m = 0; m < row_samples / 2; ++m) {
            // Each q covers 128 differences: -255 to -128, -127 to 0, 1 to 128 and 129 to 255. The
            // last would reach 256 at q = 3, m = 127, which no two samples can have, so it is
            // limited to 255.
            const int d = std::min(255, -255 + 128 * q + m);
            const std::size_t at = static_cast<std::size_t>(2 + q) * row_samples + static_cast<std::size_t>(2 * m);
            // The pair is chosen so that both samples stay within 0 to 255: d = -200 gives 200 and
            // 0, d = 40 gives 0 and 40.
            rows[at] = static_cast<std::uint8_t>(std::max(0, -d));
            rows[at + 1] = static_cast<std::uint8_t>(std::max(0, -d) + d);
        }
    for (int count = 1; count <= row_renderer::batch_rows; ++count)
        for (const std::int16_t y : std::initializer_list<std::int16_t>{0, 3, 221, -5, 32000}) {
            const std::string what = "count " + std::to_string(count) + " at row " + std::to_string(y);
            auto one_memory = std::make_unique<video_memory>();
            auto batch_memory = std::make_unique<video_memory>();
            auto one = std::make_unique<row_renderer>();
            auto batch = std::make_unique<row_renderer>();
            one->start_picture();
            batch->start_picture();
            // A first batch, so that the second starts below rows with errors in them.
            const int first = row_renderer::batch_rows - count / 2;
            // The order matters: expand_row fills the current row, dither_row turns it into errors
            // using the row above, and swap_rows makes those errors the row above for the next
            // turn.
            for (int r = 0; r < first + count; ++r) {
                one->expand_row(&rows[static_cast<std::size_t>(r) * row_samples]);
                one->dither_row(*one_memory, wrap16(y + r));
                one->swap_rows();
            }
            batch->render_rows(*batch_memory, rows.data(), first, y);
            batch->render_rows(*batch_memory, &rows[static_cast<std::size_t>(first) * row_samples], count, wrap16(y + first));
            expect_same_memory(*one_memory, *batch_memory, what);
            // Compared as vectors so that a failure prints the values. The current row is checked
            // as well as the previous one, so the batch has to leave the same contents in both
            // buffers.
            EXPECT_EQ(std::vector<std::int16_t>(one->previous_row(), one->previous_row() + expanded_length),
                      std::vector<std::int16_t>(batch->previous_row(), batch->previous_row() + expanded_length))
                << what;
            EXPECT_EQ(std::vector<std::int16_t>(one->current_row(), one->current_row() + expanded_length),
                      std::vector<std::int16_t>(batch->current_row(), batch->current_row() + expanded_length))
                << what;
        }
}

TEST(plot_row, is_plot_pixel_across_the_row)
{
    std::mt19937 generator(37);
    std::uint8_t levels[video_memory::width];
    for (auto& level : levels)
        level = static_cast<std::uint8_t>(generator() % 8);
    // From the locked memory of power-up, and after a value that copies writes to every plane.
    for (const std::uint8_t control : {std::uint8_t{0xF8}, std::uint8_t{0x00}}) {
        auto pixels = std::make_unique<video_memory>();
        auto row = std::make_unique<video_memory>();
        pixels->out_port(video_memory::control_port, control);
        // Both memories begin with the same control value and the same number of writes to it. The
        // comparison at the end includes that count, so plot_row has to leave the count that
        // plotting pixel by pixel leaves.
        row->out_port(video_memory::control_port, control);
        // 224 is the last row on the screen, while 225 and -1 lie just outside it, where the two
        // have to agree as well.
        for (const std::int16_t y : std::initializer_list<std::int16_t>{0, 100, 224, 225, -1}) {
            for (int x = 0; x < video_memory::width; ++x)
                plot_pixel(*pixels, static_cast<std::int16_t>(x), y, levels[x]);
            plot_row(*row, y, levels);
        }
        expect_same_memory(*pixels, *row, "control " + std::to_string(control));
    }
}

// The difference is divided by 3 toward zero, and that step is added once and then twice. From 10
// to 0 the step is -3, giving 10, 7, 4. From 0 to 2 the step is 0, giving 0, 0, 0; taking two
// thirds of the difference directly would give 1 at the end.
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
        // Sample i expands to the places 3 * i to 3 * i + 2, so samples 100 and 101 decide what
        // stands at 300 to 302.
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
    // A copy is needed because dither_row writes its errors over the expanded values in the same
    // row.
    const std::vector<std::int16_t> expanded(renderer.current_row(), renderer.current_row() + expanded_length);
    renderer.dither_row(*memory, 0);
    for (int j = 0; j < expanded_length; ++j) {
        // The 640 entries from first_shown on become errors and are not compared. Those on either
        // side have to keep their expanded values; the one just left of the window serves as the
        // left neighbour of the first visible pixel.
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
    // Copied before the swap, to be compared with what the renderer then offers as the previous
    // row.
    const std::vector<std::int16_t> errors(renderer.current_row(), renderer.current_row() + expanded_length);
    renderer.swap_rows();
    EXPECT_EQ(errors, std::vector<std::int16_t>(renderer.previous_row(), renderer.previous_row() + expanded_length));
    // The next row's first visible pixel takes its error from above and above left.
    renderer.expand_row(row);
    // The value and its left neighbour have to be taken before dither_row writes over the row. The
    // left neighbour lies outside the window, so it is an expanded sample and not an error.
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
    // Expanding without diffusing is enough to fill both buffers, with one swap in between. Zeros
    // in the previous row can then come only from the second start_picture.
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
    // The rule behind the cases: (5 * left + 2 * above + above_left) / 8 is added to the value to
    // give v, then q = v / 32 and the error is v - 36 * q. Divisions go toward zero, and both the
    // weighted sum and v wrap to 16 bits. The level is q limited to 0 to 7, but the error uses q
    // before that limit.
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
    // Values outside the signed 16-bit range move by 65536: 35000 - 65536 = -30536, -32769 + 65536
    // = 32767, and 65536 itself becomes 0.
    EXPECT_EQ(-30536, wrap16(35000));
    EXPECT_EQ(32767, wrap16(-32769));
    EXPECT_EQ(0, wrap16(65536));
}

} // namespace
} // namespace planeview
