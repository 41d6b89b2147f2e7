// The size of the picture on the terminal: the terminal's size from the system and the answers, and
// the picture's cells and pixels there.
#include <gtest/gtest.h>

#include "hosts/terminal/name_line.h"
#include "hosts/terminal/terminal_layout.h"
#include "tests/hosts/case_name.h"

using namespace planeview;

namespace {

using enum terminal_graphics;

struct layout_case {
    const char* what;
    terminal_graphics graphics;
    terminal_size size;
    picture_layout expected;
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.what; }

class picture_layouts : public testing::TestWithParam<layout_case> {};

TEST_P(picture_layouts, fit_the_terminal_in_whole_cells)
{
    const layout_case& c = GetParam();
    EXPECT_EQ(c.expected, layout_picture(c.graphics, c.size)) << c.what;
}

// Worked by hand: room is columns x cell width by (rows - 2) x cell height (a row for the name, the last
// row free); the picture keeps 640:450; it covers whole cells but is no bigger than itself.
INSTANTIATE_TEST_SUITE_P(
    sizes, picture_layouts,
    testing::Values(
        layout_case{"kitty, full size", kitty, {80, 24, 10, 20}, {63, 22, 10, 20, 625, 440}},
        layout_case{"sixels, full size", sixels, {80, 24, 10, 20}, {63, 22, 10, 20, 625, 440}},
        layout_case{"iTerm2, unknown cell: 10 x 20", iterm2, {80, 24, 0, 0}, {63, 22, 10, 20, 625, 440}},
        layout_case{"kitty, too low: height rules", kitty, {40, 12, 10, 20}, {29, 10, 10, 20, 284, 200}},
        layout_case{"sixels, too low: no whole bands needed", sixels, {40, 12, 10, 20}, {29, 10, 10, 20, 284, 200}},
        layout_case{"kitty, too narrow: width rules", kitty, {32, 40, 10, 20}, {32, 12, 10, 20, 320, 225}},
        layout_case{"kitty, odd cells", kitty, {100, 40, 9, 17}, {72, 27, 9, 17, 640, 450}},
        layout_case{"xterm, 6 pixel cells", sixels, {120, 40, 6, 13}, {107, 35, 6, 13, 640, 450}},
        layout_case{"symbols, unknown cell, 80 x 24", symbols, {80, 24, 0, 0}, {62, 22, 0, 0, 640, 450}}),
    [](const testing::TestParamInfo<layout_case>& info) { return case_name(info.param.what); });

TEST(symbol_layout, fills_the_terminal_with_the_pictures_shape)
{
    // 16 x 32 cells, 200 x 80 of them, a row kept for the name and the last one free.
    const picture_layout big = layout_picture(symbols, {200, 80, 16, 32});
    EXPECT_LE(big.columns, 200);
    EXPECT_LE(big.rows, 78);
    EXPECT_TRUE(big.columns == 200 || big.rows == 78) << big.columns << " x " << big.rows;
    const double shape = (big.columns * 16.0) / (big.rows * 32.0);
    EXPECT_NEAR(640.0 / 450.0, shape, 0.1) << big.columns << " x " << big.rows;
}

TEST(symbol_layout, shrinks_into_a_small_terminal)
{
    const picture_layout small = layout_picture(symbols, {30, 10, 0, 0});
    EXPECT_LE(small.columns, 30);
    EXPECT_LE(small.rows, 8);
    EXPECT_GE(small.columns, 1);
}

// A terminal that reports 65535 x 65535 cells (or 10000 x 10000, stty's reach) gets a picture of the
// picture's own size: 640 x 450 pixels, or at most a cell a pixel across and two down.
TEST(picture_layout, is_bounded_by_the_picture_whatever_size_the_terminal_reports)
{
    for (const int cells : {10000, 65535}) {
        const picture_layout symbol = layout_picture(symbols, {cells, cells, 0, 0});
        EXPECT_LE(symbol.columns, 640) << cells;
        EXPECT_LE(symbol.rows, 225) << cells;
        EXPECT_GE(symbol.columns, 300) << cells;  // still the picture, not a stamp
        EXPECT_EQ((picture_layout{64, 23, 10, 20, 640, 450}), layout_picture(kitty, {cells, cells, 0, 0})) << cells;
        EXPECT_EQ((picture_layout{107, 35, 6, 13, 640, 450}), layout_picture(sixels, {cells, cells, 6, 13})) << cells;
    }
}

terminal_answers cell_answer(int width, int height, int area_width = 0, int area_height = 0)
{
    terminal_answers a;
    a.answered = true;
    a.cell_width = width;
    a.cell_height = height;
    a.area_width = area_width;
    a.area_height = area_height;
    return a;
}

TEST(terminal_size, cell_from_the_system_then_the_cell_answer_then_the_area_answer)
{
    const terminal_answers silent{};
    // xterm fills the system's report: 100 x 30 cells of 6 x 13.
    EXPECT_EQ((terminal_size{100, 30, 6, 13}), size_of_terminal(100, 30, 604, 394, silent));
    EXPECT_EQ((terminal_size{100, 30, 6, 13}), size_of_terminal(100, 30, 604, 394, cell_answer(9, 20)));
    // No pixels from the system: the answers, the cell size before the area.
    EXPECT_EQ((terminal_size{80, 24, 9, 20}), size_of_terminal(80, 24, 0, 0, cell_answer(9, 20, 800, 528)));
    EXPECT_EQ((terminal_size{80, 24, 10, 22}), size_of_terminal(80, 24, 0, 0, cell_answer(0, 0, 800, 528)));
    EXPECT_EQ((terminal_size{80, 24, 0, 0}), size_of_terminal(80, 24, 0, 0, silent));
    // No cells: the default size, nothing known.
    EXPECT_EQ((terminal_size{80, 24, 0, 0}), size_of_terminal(0, 0, 604, 394, cell_answer(9, 20)));
}

TEST(terminal_size, absurd_cells_are_not_taken)
{
    const terminal_answers silent{};
    // 65535 pixels over one column, one pixel per cell, a row of 600 pixels: no font's cells.
    EXPECT_EQ((terminal_size{1, 1, 0, 0}), size_of_terminal(1, 1, 65535, 65535, silent));
    EXPECT_EQ((terminal_size{200, 60, 0, 0}), size_of_terminal(200, 60, 200, 60, silent));
    EXPECT_EQ((terminal_size{80, 24, 0, 0}), size_of_terminal(80, 24, 0, 0, cell_answer(10, 600)));
    // A broken system report gives way to a sane answer.
    EXPECT_EQ((terminal_size{80, 24, 8, 16}), size_of_terminal(80, 24, 65535, 65535, cell_answer(8, 16)));
}

// The name under the picture fits columns - 1 display columns, so that it never wraps: CJK characters
// take two, combining marks none, escapes their own length; cut between characters.
TEST(name_line, is_cut_by_display_columns)
{
    const struct {
        const char* name;
        int columns;
        const char* shown;
    } cases[] = {
        {"camera.raw", 80, "camera.raw"},
        {"camera.raw", 7, "camera"},
        {"\xe7\x94\xbb\xe5\x83\x8f\xe7\x94\xbb\xe5\x83\x8f.raw", 6, "\xe7\x94\xbb\xe5\x83\x8f"},  // 画像画像: 2 of 4 fit in 5
        {"\xe7\x94\xbb\xe5\x83\x8f\xe7\x94\xbb\xe5\x83\x8f.raw", 7, "\xe7\x94\xbb\xe5\x83\x8f\xe7\x94\xbb"},  // 3 in 6
        {"e\xcc\x81t\xc3\xa9.raw", 5, "e\xcc\x81t\xc3\xa9."},  // e + combining acute, t, e-acute, dot: 4 columns
        {"a\tb.raw", 4, "a\\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, name_line(c.name, c.columns, false)) << c.name << " in " << c.columns;
        EXPECT_EQ(std::string("\033[2m") + c.shown + "\033[0m", name_line(c.name, c.columns, true)) << c.name;
    }
}

} // namespace
