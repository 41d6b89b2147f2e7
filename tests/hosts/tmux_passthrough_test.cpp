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
    EXPECT_EQ("\033Ptmux;\033\033[c\033\\", wrap_sequence("\033[c"));
}

} // namespace
