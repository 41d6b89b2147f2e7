// The terminal display's choice of graphics: from an environment, the terminal's answers, the user.
#include <gtest/gtest.h>

#include "hosts/terminal/terminal_choice.h"
#include "tests/hosts/case_name.h"

using namespace planeview;

namespace {

// One row of the table below: what choose_terminal is given, and what it should pick. The rows
// fill it by position, so a new member belongs at the end with a default, or every row has to
// change.
struct choice_case {
    const char* what;
    std::vector<std::string> environment;
    // Empty when nothing is known of a tmux around us, as in the rows without TMUX in their
    // environment.
    std::optional<tmux_facts> tmux;
    terminal_choice expected;
    terminal_answers answers = {};
    // Comes after answers, so a row that forces a choice has to spell out its answers too, if only
    // as {}.
    std::optional<terminal_graphics> forced = std::nullopt;
};

// The value-initialized choice, expected where TERM is unset or dumb.
constexpr terminal_choice plain{};
// Builds the expected result of a row. The colours given for kitty, sixels or iterm2 are not
// compared, so only those in symbols rows pin anything down.
constexpr terminal_choice chosen(terminal_graphics g, symbol_colours c, bool wrap = false)
{
    return {g, c, wrap};
}
using enum terminal_graphics;
using enum symbol_colours;

// GoogleTest finds this by argument-dependent lookup and shows the row's description in failures,
// instead of a dump of its bytes.
void PrintTo(const choice_case& c, std::ostream* os) { *os << c.what; }

class graphics_choice : public testing::TestWithParam<choice_case> {};

// Runs once for each row. The checks are EXPECT, so a row with the wrong graphics still reports
// whether the wrapping was wrong too.
TEST_P(graphics_choice, picks_the_best_the_terminal_shows)
{
    const choice_case& c = GetParam();
    const terminal_choice got = choose_terminal(c.environment, c.tmux, c.answers, c.forced);
    EXPECT_EQ(c.expected.graphics, got.graphics) << c.what;
    EXPECT_EQ(c.expected.tmux_wrap, got.tmux_wrap) << c.what;
    // Colours matter to symbols only.
    if (c.expected.graphics == terminal_graphics::symbols) {
        EXPECT_EQ(c.expected.colours, got.colours) << c.what;
    }
}

// Answers: silent is the default; these are what real terminals said.
terminal_answers said(bool kitty, bool sixels)
{
    // Setting answered is what separates a terminal that said no from a silent one: TERM=foot
    // alone expects sixels by its name, but with said(false, false) it expects symbols.
    terminal_answers a;
    a.answered = true;
    a.kitty = kitty;
    a.sixels = sixels;
    return a;
}
const terminal_answers plain_answer = said(false, false);
// Used both with and without tmux passthrough: the same answer gives wrapped sixels in the first
// case and is disregarded in the second.
const terminal_answers sixel_answer = said(false, true);
const terminal_answers kitty_answer = said(true, false);

// The name of the terminal outside tmux, then whether tmux passes sequences through to it. This
// one and the next differ in the flag alone, so the change from wrapped kitty graphics to symbols
// can only come from passthrough.
const tmux_facts kitty_outside_passing{"xterm-kitty", true};
const tmux_facts kitty_outside_blocked{"xterm-kitty", false};
const tmux_facts foot_outside_passing{"foot", true};
// Passthrough on its own must not bring images: this outer name suggests none, so symbols are
// expected, unwrapped.
const tmux_facts plain_outside_passing{"xterm-256color", true};

// Test names are made from the descriptions, and GoogleTest requires them to be unique within the
// suite, so no two rows may come out of case_name alike. Rows often come in pairs that change one
// input, such as TERM=foot with and without an answer; keep both halves when editing one.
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
                    plain_outside_passing, chosen(symbols, direct)},
        // What the terminal answers outranks what its environment suggests.
        choice_case{"xterm -ti vt340 says sixels", {"TERM=xterm"}, {}, chosen(sixels, indexed_16), sixel_answer},
        choice_case{"plain xterm says no images", {"TERM=xterm"}, {}, chosen(symbols, indexed_240), plain_answer},
        choice_case{"kitty found by asking", {"TERM=xterm-256color"}, {}, chosen(kitty, direct), kitty_answer},
        choice_case{"kitty terminal name but no kitty answer", {"TERM=xterm-kitty"}, {}, chosen(symbols, direct),
                    plain_answer},
        choice_case{"sixel name, terminal says none", {"TERM=foot"}, {}, chosen(symbols, indexed_240), plain_answer},
        choice_case{"sixel name, silent terminal: the name counts", {"TERM=foot"}, {}, chosen(sixels, direct)},
        choice_case{"kitty and sixels: kitty first", {"TERM=mlterm"}, {}, chosen(kitty, direct), said(true, true)},
        choice_case{"iTerm2 is known by name only", {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, {},
                    chosen(iterm2, direct), plain_answer},
        choice_case{"outer sixel terminal answers through tmux", {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
                    tmux_facts{"xterm", true}, chosen(sixels, indexed_240, true), sixel_answer},
        choice_case{"tmux without passthrough: answers cannot be the outer terminal's",
                    {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, kitty_outside_blocked,
                    chosen(symbols, indexed_240), sixel_answer},
        // The user's choice is taken as it is.
        choice_case{"forced sixels on plain xterm", {"TERM=xterm"}, {}, chosen(sixels, indexed_16), plain_answer,
                    sixels},
        choice_case{"forced symbols on kitty", {"TERM=xterm-kitty"}, {}, chosen(symbols, direct), kitty_answer,
                    symbols},
        choice_case{"forced kitty inside tmux is wrapped", {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
                    kitty_outside_blocked, chosen(kitty, indexed_240, true), {}, kitty},
        choice_case{"forced iTerm2 on a dumb terminal", {"TERM=dumb"}, {}, chosen(iterm2, none), {}, iterm2}),
    [](const testing::TestParamInfo<choice_case>& info) { return case_name(info.param.what); });

// Asking makes sense only if a reply can come back: not from a dumb or unnamed terminal, and from
// inside tmux only with passthrough.
TEST(worth_asking, only_terminals_that_can_answer_us)
{
    EXPECT_TRUE(worth_asking({"TERM=xterm"}, std::nullopt));
    EXPECT_FALSE(worth_asking({"TERM=dumb"}, std::nullopt));
    EXPECT_FALSE(worth_asking({"HOME=/"}, std::nullopt));
    // Shared by the three checks below, so that only the tmux facts vary.
    const std::vector<std::string> in_tmux{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"};
    EXPECT_TRUE(worth_asking(in_tmux, tmux_facts{"xterm", true}));
    EXPECT_FALSE(worth_asking(in_tmux, tmux_facts{"xterm", false}));
    // TMUX is set but no facts could be had, which counts as no passthrough.
    EXPECT_FALSE(worth_asking(in_tmux, std::nullopt));
}

TEST(environment_value, finds_whole_names_only)
{
    // TERMINAL stands before TERM on purpose: a lookup that compared only the first four letters
    // would stop there and not return "foot".
    const std::vector<std::string> environment{"TERMINAL=x", "TERM=foot", "EMPTY="};
    EXPECT_EQ(std::optional<std::string>("foot"), environment_value(environment, "TERM"));
    // A variable set to nothing gives an empty string, distinct from the nullopt of one that is
    // not set.
    EXPECT_EQ(std::optional<std::string>(""), environment_value(environment, "EMPTY"));
    EXPECT_EQ(std::nullopt, environment_value(environment, "TMUX"));
}

} // namespace
