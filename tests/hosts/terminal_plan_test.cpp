// The terminal display's choices as plain functions: graphics from an environment, layout from a size.
#include <gtest/gtest.h>

#include "case_name.h"
#include "terminal_plan.h"

using namespace planeview;

namespace {

// One environment with the choice it must lead to; the environment and the tmux facts come from
// the row, so no case depends on the terminal the tests run in.
struct choice_case {
    const char* what;
    std::vector<std::string> environment;
    // Empty means tmux gave no answer. That differs from not running in tmux: the row "sixel
    // terminal behind tmux, no answer" sets TMUX and still passes {}, and must fall back to
    // symbols.
    std::optional<tmux_facts> tmux;
    terminal_choice expected;
};

constexpr terminal_choice plain{};
// Wrapping is off unless a row asks for it; only kitty and foot behind a passing tmux do.
constexpr terminal_choice chosen(terminal_graphics g, symbol_colours c, bool wrap = false)
{
    return {g, c, wrap};
}
using enum terminal_graphics;
using enum symbol_colours;

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// choice_case. Without it a failure would print the struct's raw bytes.
void PrintTo(const choice_case& c, std::ostream* os) { *os << c.what; }

class graphics_choice : public testing::TestWithParam<choice_case> {};

TEST_P(graphics_choice, picks_the_best_the_terminal_shows)
{
    const choice_case& c = GetParam();
    const terminal_choice got = choose_terminal(c.environment, c.tmux);
    EXPECT_EQ(c.expected.graphics, got.graphics) << c.what;
    // Compared in each row, so a fall back to symbols must also drop the wrapping: kitty behind a
    // blocking tmux expects symbols and false.
    EXPECT_EQ(c.expected.tmux_wrap, got.tmux_wrap) << c.what;
    // Colours matter to symbols only.
    if (c.expected.graphics == terminal_graphics::symbols) {
        // The colours written in the kitty, sixels and iterm2 rows are therefore not compared;
        // changing one of them there proves nothing.
        EXPECT_EQ(c.expected.colours, got.colours) << c.what;
    }
}

// The outer terminal's name, then whether tmux passes sequences on. The two kitty constants differ
// in the flag alone: true gives wrapped kitty graphics, false gives symbols.
const tmux_facts kitty_outside_passing{"xterm-kitty", true};
const tmux_facts kitty_outside_blocked{"xterm-kitty", false};
const tmux_facts foot_outside_passing{"foot", true};
// Passthrough is open here, but the outer terminal's name promises no graphics, so the expected
// choice is symbols without wrapping.
const tmux_facts plain_outside_passing{"xterm-256color", true};

// Rows with the same TERM isolate what else decides: xterm-256color gives sixels, iterm2 or
// symbols depending on TERM_PROGRAM. gtest needs unique test names, so a new row needs a text that
// stays distinct after case_name.
INSTANTIATE_TEST_SUITE_P(
    environments, graphics_choice,
    testing::Values(
        choice_case{"TERM unset", {"HOME=/root"}, {}, plain},
        choice_case{"dumb", {"TERM=dumb"}, {}, plain},
        choice_case{"kitty", {"TERM=xterm-kitty"}, {}, chosen(kitty, direct)},
        choice_case{"foot", {"TERM=foot"}, {}, chosen(sixels, direct)},
        choice_case{"WezTerm", {"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, {}, chosen(sixels, direct)},
        choice_case{"iTerm2", {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, {}, chosen(iterm2, direct)},
        choice_case{"xterm", {"TERM=xterm-256color"}, {}, chosen(symbols, direct)},
        choice_case{"linux console", {"TERM=linux"}, {}, chosen(symbols, indexed_16)},
        choice_case{"sixel terminal behind tmux, no answer",
                    {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0", "KONSOLE_VERSION=230804"}, {},
                    chosen(symbols, indexed_240)},
        choice_case{"kitty behind tmux without passthrough",
                    {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, kitty_outside_blocked,
                    chosen(symbols, indexed_240)},
        choice_case{"kitty behind tmux with passthrough", {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
                    kitty_outside_passing, chosen(kitty, indexed_240, true)},
        choice_case{"foot behind tmux with passthrough", {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
                    foot_outside_passing, chosen(sixels, indexed_240, true)},
        choice_case{"plain terminal behind tmux with passthrough",
                    {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, plain_outside_passing,
                    chosen(symbols, indexed_240)},
        choice_case{"iTerm2 behind tmux: too big to pass",
                    {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0", "TERM_PROGRAM=iTerm.app"},
                    plain_outside_passing, chosen(symbols, direct)}),
    [](const testing::TestParamInfo<choice_case>& info) { return case_name(info.param.what); });

struct layout_case {
    const char* what;
    terminal_graphics graphics;
    // Columns, rows, cell width and cell height in pixels; a cell of 0 x 0 is one whose size is
    // not known.
    terminal_size size;
    // In order: columns and rows used, the cell, the picture's pixels, and the pixels of the area
    // that holds it. For "kitty, odd cells", 640 / 9 rounds up to 72 columns and 450 / 17 to 27
    // rows, so the area is 648 x 459.
    picture_layout expected;
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.what; }

class picture_layouts : public testing::TestWithParam<layout_case> {};

TEST_P(picture_layouts, fit_the_terminal_in_whole_cells)
{
    const layout_case& c = GetParam();
    // Compares the whole layout. In "kitty, too low" the room is 400 x 220, so the height limits:
    // 220 x 640 / 450 gives 312 wide, which takes 32 columns.
    EXPECT_EQ(c.expected, layout_picture(c.graphics, c.size)) << c.what;
}

// Worked by hand: room is columns x cell width by (rows - 1) x cell height; the picture keeps 640:450;
// cells are rounded up; sixels take whole bands of 6 rows.
INSTANTIATE_TEST_SUITE_P(
    sizes, picture_layouts,
    testing::Values(
        layout_case{"kitty, full size", kitty, {80, 24, 10, 20}, {64, 23, 10, 20, 640, 450, 640, 460}},
        layout_case{"sixels, full size", sixels, {80, 24, 10, 20}, {64, 23, 10, 20, 640, 450, 640, 456}},
        layout_case{"iTerm2, unknown cell: 10 x 20", iterm2, {80, 24, 0, 0}, {64, 23, 10, 20, 640, 450, 640, 460}},
        layout_case{"kitty, too low: height rules", kitty, {40, 12, 10, 20}, {32, 11, 10, 20, 312, 220, 320, 220}},
        layout_case{"sixels, too low: bands", sixels, {40, 12, 10, 20}, {32, 11, 10, 20, 312, 216, 320, 216}},
        layout_case{"kitty, too narrow: width rules", kitty, {32, 40, 10, 20}, {32, 12, 10, 20, 320, 225, 320, 240}},
        layout_case{"kitty, odd cells", kitty, {100, 40, 9, 17}, {72, 27, 9, 17, 640, 450, 648, 459}},
        layout_case{"symbols, unknown cell, 80 x 24", symbols, {80, 24, 0, 0}, {65, 23, 0, 0, 640, 450, 640, 450}}),
    [](const testing::TestParamInfo<layout_case>& info) { return case_name(info.param.what); });

TEST(symbol_layout, fills_the_terminal_with_the_pictures_shape)
{
    // 16 x 32 cells, 200 x 80 of them, the last row kept for the cursor.
    const picture_layout big = layout_picture(symbols, {200, 80, 16, 32});
    EXPECT_LE(big.columns, 200);
    EXPECT_LE(big.rows, 79);
    // One side has to reach its limit, or a tiny layout of the right shape would pass. Here it is
    // the width: 79 rows would need about 224 columns, more than the 200 there are.
    EXPECT_TRUE(big.columns == 200 || big.rows == 79) << big.columns << " x " << big.rows;
    // Cells are not square, so the counts are scaled by the cell size first. 200 x 70 cells are
    // 3200 x 2240 pixels, a ratio of 1.43 against the wanted 1.42; the tolerance leaves room for
    // rounding to whole cells.
    const double shape = (big.columns * 16.0) / (big.rows * 32.0);
    EXPECT_NEAR(640.0 / 450.0, shape, 0.1) << big.columns << " x " << big.rows;
}

TEST(symbol_layout, shrinks_into_a_small_terminal)
{
    const picture_layout small = layout_picture(symbols, {30, 10, 0, 0});
    EXPECT_LE(small.columns, 30);
    // Ten rows less the one kept for the cursor.
    EXPECT_LE(small.rows, 9);
    EXPECT_GE(small.columns, 1);
}

TEST(environment_value, finds_whole_names_only)
{
    // TERMINAL stands before TERM on purpose: a search that compared only the first four letters
    // would stop there and not return "foot".
    const std::vector<std::string> environment{"TERMINAL=x", "TERM=foot", "EMPTY="};
    EXPECT_EQ(std::optional<std::string>("foot"), environment_value(environment, "TERM"));
    // A variable set to nothing is still found, as an empty string; only a missing one gives
    // nullopt.
    EXPECT_EQ(std::optional<std::string>(""), environment_value(environment, "EMPTY"));
    EXPECT_EQ(std::nullopt, environment_value(environment, "TMUX"));
}

} // namespace
