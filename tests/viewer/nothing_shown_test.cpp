// The line that says a run will neither show nor save anything: only for auto's choice of none
// without --save, and with advice that names only the displays this build has.
#include <gtest/gtest.h>

#include <string>

#include "hosts/display_table.h"
#include "tests/support/skip.h"
#include "viewer/nothing_shown.h"

namespace planeview {
namespace {

// A row that shows pictures and one that shows nothing, as the table has them.
const display_entry showing{"window", true, "", nullptr, {}, true};
const display_entry blank{"none", true, "", nullptr, {}, false};
// A host with neither a graphical session nor a terminal on standard output.
const host_facts bare{};

TEST(nothing_shown_hint, only_when_auto_chose_a_display_that_shows_nothing_and_nothing_is_saved)
{
    struct hint_case {
        std::string_view asked;
        const display_entry& chosen;
        bool saving, said;
    };
    const hint_case cases[] = {
        {automatic_name, blank, false, true},
        {automatic_name, blank, true, false},
        {automatic_name, showing, false, false},
        {"none", blank, false, false},  // asked for by name: the user knows
        {"window", showing, false, false},
    };
    for (const hint_case& c : cases) {
        const std::string hint = nothing_shown_hint(c.asked, c.chosen, c.saving, bare);
        EXPECT_EQ(c.said, !hint.empty()) << c.asked << " " << c.chosen.name << " " << c.saving << ": " << hint;
    }
}

TEST(nothing_shown_hint, says_how_to_save_or_pick_a_display_this_build_has)
{
    const std::string hint = nothing_shown_hint(automatic_name, blank, false, bare);
    EXPECT_EQ(0u, hint.find("no window or terminal here")) << hint;
    EXPECT_NE(std::string::npos, hint.find(": nothing will be shown and nothing saved")) << hint;
    EXPECT_NE(std::string::npos, hint.find("--save=DIR")) << hint;
    EXPECT_EQ(std::string::npos, hint.find('\n')) << hint;
    for (const display_entry& row : display_table()) {
        const bool named = hint.find(std::string("--display=") + row.name) != std::string::npos;
        EXPECT_EQ(row.built && row.shows_pictures, named) << row.name << ": " << hint;
    }
}

// Why auto took no terminal: said when standard output is not one, and not when it is (the terminal
// was tried and failed to open).
TEST(nothing_shown_hint, says_why_no_terminal_was_taken)
{
    const display_entry* terminal_row = find_display("terminal");
    ASSERT_NE(nullptr, terminal_row);
    if (!terminal_row->built)
        PLANEVIEW_SKIP("this build has no terminal display");
    const std::string reason = "standard output is not a terminal";
    host_facts at_terminal;
    at_terminal.stdout_is_terminal = true;
    const std::string piped = nothing_shown_hint(automatic_name, blank, false, bare);
    EXPECT_NE(std::string::npos, piped.find(reason)) << piped;
    EXPECT_LT(piped.find(reason), piped.find(": nothing will be shown")) << piped;
    const std::string tried = nothing_shown_hint(automatic_name, blank, false, at_terminal);
    EXPECT_EQ(std::string::npos, tried.find(reason)) << tried;
}

} // namespace
} // namespace planeview
