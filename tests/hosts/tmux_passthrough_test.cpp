// Escape sequences wrapped for tmux's passthrough.
#include <gtest/gtest.h>

#include "hosts/terminal/tmux_passthrough.h"
#include "tests/hosts/case_name.h"

using namespace planeview;

namespace {

// A text and what tmux must receive for it; text outside the long sequences stays as it is.
struct wrap_case {
    const char* what;
    std::string text;
    std::string expected;
};

void PrintTo(const wrap_case& c, std::ostream* os) { *os << c.what; }

class tmux_wrapping : public testing::TestWithParam<wrap_case> {};

TEST_P(tmux_wrapping, wraps_each_sequence_alone)
{
    // Compared as an optional, so a refusal fails the row instead of being read as empty text.
    EXPECT_EQ(std::optional<std::string>(GetParam().expected), wrap_for_tmux(GetParam().text)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    texts, tmux_wrapping,
    testing::Values(
        wrap_case{"text and CSI pass", "\033[H\033[2Jab\n", "\033[H\033[2Jab\n"},
        wrap_case{"kitty chunk", "\033_Gm=1;AAAA\033\\", "\033Ptmux;\033\033_Gm=1;AAAA\033\033\\\033\\"},
        wrap_case{"two chunks, text between", "\033_Ga=T\033\\x\033_Gm=0;QQ\033\\",
                  "\033Ptmux;\033\033_Ga=T\033\033\\\033\\x\033Ptmux;\033\033_Gm=0;QQ\033\033\\\033\\"},
        wrap_case{"sixel", "\033P0;1;0q#0~-\033\\", "\033Ptmux;\033\033P0;1;0q#0~-\033\033\\\033\\"}),
    [](const testing::TestParamInfo<wrap_case>& info) { return case_name(info.param.what); });

TEST(tmux_wrapping, refuses_a_sequence_too_long_to_pass)
{
    // Just over 2 MiB in a single sequence, which cannot be split between two wrappers.
    const std::string huge = "\033P0;1;0q" + std::string(std::size_t{2} * 1024 * 1024, '~') + "\033\\";
    EXPECT_EQ(std::nullopt, wrap_for_tmux(huge));
}

TEST(tmux_wrapping, one_sequence_with_its_escapes_doubled)
{
    // Wraps even a CSI sequence, which wrap_for_tmux leaves alone in the first row above.
    EXPECT_EQ("\033Ptmux;\033\033[c\033\\", wrap_sequence("\033[c"));
}

} // namespace
