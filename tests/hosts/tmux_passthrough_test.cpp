// Escape sequences wrapped for tmux's passthrough.
#include <gtest/gtest.h>

#include "hosts/terminal/tmux_passthrough.h"
#include "tests/hosts/case_name.h"

using namespace planeview;

namespace {

struct wrap_case {
    const char* what;
    std::string image;
    std::string expected;
};

void PrintTo(const wrap_case& c, std::ostream* os) { *os << c.what; }

class tmux_image : public testing::TestWithParam<wrap_case> {};

// The erase at the cursor first, then every sequence of the image inside one wrapper.
TEST_P(tmux_image, passes_whole_after_an_erase_at_the_cursor)
{
    EXPECT_EQ(std::optional<std::string>(GetParam().expected), image_through_tmux(GetParam().image))
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    images, tmux_image,
    testing::Values(
        wrap_case{"kitty chunks", "\033_Ga=T,m=1;AAAA\033\\\033_Gm=0;QQ\033\\",
                  "\033[X\033Ptmux;\033\033_Ga=T,m=1;AAAA\033\033\\\033\033_Gm=0;QQ\033\033\\\033\\"},
        wrap_case{"sixel", "\033P0;1;0q#0~-\033\\", "\033[X\033Ptmux;\033\033P0;1;0q#0~-\033\033\\\033\\"},
        wrap_case{"iterm2", "\033]1337;File=inline=1:AAAA\a",
                  "\033[X\033Ptmux;\033\033]1337;File=inline=1:AAAA\a\033\\"}),
    [](const testing::TestParamInfo<wrap_case>& info) { return case_name(info.param.what); });

// At a place: inside the one wrapper the outer cursor saved, moved there, the image, the cursor
// restored; no erase.
TEST(tmux_image, moves_the_outer_cursor_to_its_place_inside_the_wrapper)
{
    EXPECT_EQ(std::optional<std::string>("\033Ptmux;\033\0337\033\033[7;31H\033\033P0;1;0q#0~-\033\033\\\033\0338\033\\"),
              image_through_tmux("\033P0;1;0q#0~-\033\\", outer_cell{7, 31}));
    const std::string huge = "\033P0;1;0q" + std::string(std::size_t{2} * 1024 * 1024, '~') + "\033\\";
    EXPECT_EQ(std::nullopt, image_through_tmux(huge, outer_cell{1, 1}));
}

struct origin_case {
    const char* answer;
    std::optional<outer_cell> origin;
};

// tmux's answers to where the pane is: the window under a status line at the top, beside one at the
// bottom or none; anything else is no answer.
TEST(tmux_pane_origin, from_the_panes_place_and_the_status_line)
{
    for (const origin_case& c : {origin_case{"0 0 on bottom\n", outer_cell{1, 1}},
                                 origin_case{"51 0 on bottom\n", outer_cell{1, 52}},
                                 origin_case{"0 21 off top\n", outer_cell{22, 1}},
                                 origin_case{"10 3 on top\n", outer_cell{5, 11}},
                                 origin_case{"10 3 3 top", outer_cell{7, 11}},
                                 origin_case{"10 3 3 bottom", outer_cell{4, 11}},
                                 origin_case{"xterm-kitty|1\n", std::nullopt},
                                 origin_case{"10 3\n", std::nullopt},
                                 origin_case{"-1 3 on top\n", std::nullopt},
                                 origin_case{"10 3 maybe top\n", std::nullopt},
                                 origin_case{"10 3 on left\n", std::nullopt},
                                 origin_case{"", std::nullopt}}) {
        const std::optional<outer_cell> got = pane_origin(c.answer);
        ASSERT_EQ(c.origin.has_value(), got.has_value()) << c.answer;
        if (got) {
            EXPECT_EQ(c.origin->row, got->row) << c.answer;
            EXPECT_EQ(c.origin->column, got->column) << c.answer;
        }
    }
}

TEST(tmux_image, refuses_an_image_too_long_to_pass)
{
    const std::string huge = "\033P0;1;0q" + std::string(std::size_t{2} * 1024 * 1024, '~') + "\033\\";
    EXPECT_EQ(std::nullopt, image_through_tmux(huge));
    // Kitty's chunks, each short, pass only together.
    std::string chunks;
    for (int i = 0; i < 200; ++i)
        chunks += "\033_Gm=1;" + std::string(4096, 'A') + "\033\\";
    EXPECT_EQ(std::nullopt, image_through_tmux(chunks));
}

TEST(tmux_wrapping, one_sequence_with_its_escapes_doubled)
{
    // Wraps even a CSI sequence, which wrap_for_tmux leaves alone in the first row above.
    EXPECT_EQ("\033Ptmux;\033\033[c\033\\", wrap_sequence("\033[c"));
}

} // namespace
