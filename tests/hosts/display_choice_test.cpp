// The choice of the host display over the real table of displays, with the host facts handed in and
// each display's build and open replaced by what the case says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/display_factory.h"
#include "hosts/display_table.h"
#include "tests/hosts/case_name.h"
#include "tests/support/skip.h"

namespace planeview {
namespace {

// Stands for the display of one row; remembers which.
class fake_display final : public display {
public:
    explicit fake_display(std::string kind) : kind_(std::move(kind)) {}
    void prepare_screen() override {}
    void show(const frame&, const std::string&) override {}
    int read_key() override { return carriage_return; }
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

struct display_state {
    bool built = true;
    bool opens = true;
};

// A host, what each display does on it, and what is chosen.
struct choice_case {
    const char* name;
    host_facts host;
    display_state window, terminal;
    std::string chosen;
    std::vector<std::string> tried;  // the displays whose open was tried, in order
};

void PrintTo(const choice_case& c, std::ostream* os) { *os << c.name; }

constexpr display_state missing{false, false};
constexpr display_state fails{true, false};
constexpr display_state works{true, true};

// The rows' names, as the cases use them.
const std::string window = "window", terminal = "terminal", none = "none";

host_facts host(const std::string& x11, const std::string& wayland, bool stdout_terminal, bool stdin_terminal = false)
{
    host_facts facts{{}, stdin_terminal, stdout_terminal};
    if (!x11.empty())
        facts.environment.push_back("DISPLAY=" + x11);
    if (!wayland.empty())
        facts.environment.push_back("WAYLAND_DISPLAY=" + wayland);
    return facts;
}

// The real table with its build and open per display replaced; the tried opens land in tried.
std::vector<display_entry> faked_table(const choice_case& c, std::vector<std::string>& tried)
{
    std::vector<display_entry> table(display_table().begin(), display_table().end());
    for (display_entry& row : table) {
        const display_state state = row.name == window     ? c.window
                                    : row.name == terminal ? c.terminal
                                                           : works;
        row.built = state.built;
        row.open = [&tried, state, kind = std::string(row.name)](const display_options&, const host_facts&,
                                                                 std::string& error) -> std::unique_ptr<display> {
            tried.push_back(kind);
            if (!state.opens) {
                error = "does not open";
                return nullptr;
            }
            return std::make_unique<fake_display>(kind);
        };
    }
    return table;
}

class automatic_choice : public testing::TestWithParam<choice_case> {};

TEST_P(automatic_choice, takes_the_first_display_that_is_built_suits_and_opens)
{
    const choice_case& c = GetParam();
    std::vector<std::string> tried;
    const std::vector<display_entry> table = faked_table(c, tried);
    std::string error;
    const display_entry* said = nullptr;
    const std::unique_ptr<display> chosen = make_display(table, {}, c.host, error, &said);
    ASSERT_NE(nullptr, chosen) << error;
    EXPECT_EQ(c.chosen, static_cast<const fake_display&>(*chosen).kind());
    ASSERT_NE(nullptr, said);
    EXPECT_EQ(c.chosen, said->name) << "the row reported for the display built";
    EXPECT_EQ(c.tried, tried);
}

INSTANTIATE_TEST_SUITE_P(
    hosts, automatic_choice,
    testing::Values(
        // A graphical session: the window when it opens, else the terminal, else none.
        choice_case{"x11_window", host(":0", "", true), works, works, window, {window}},
        choice_case{"wayland_window", host("", "wayland-0", false), works, works, window, {window}},
        choice_case{"window_fails_terminal", host(":0", "", true), fails, works, terminal, {window, terminal}},
        choice_case{"window_fails_no_terminal", host(":0", "", false), fails, works, none, {window, none}},
        choice_case{"window_not_built", host(":0", "wayland-0", true), missing, works, terminal, {terminal}},
        choice_case{"both_fail", host(":0", "", true), fails, fails, none, {window, terminal, none}},
        // No graphical session: the window is never tried.
        choice_case{"no_session_terminal", host("", "", true), works, works, terminal, {terminal}},
        choice_case{"no_session_no_terminal", host("", "", false), works, works, none, {none}},
        // Only standard output counts: a terminal on standard input alone is none.
        choice_case{"stdin_terminal_only", host("", "", false, true), works, works, none, {none}},
        choice_case{"terminal_not_built", host("", "", true), works, missing, none, {none}},
        choice_case{"nothing_built", host(":0", "", true), missing, missing, none, {none}}),
    [](const auto& info) { return case_name(info.param.name); });

struct named_case {
    const char* name;
    std::string kind;
    display_state state;
    const char* error;  // empty: it opens
};

void PrintTo(const named_case& c, std::ostream* os) { *os << c.name; }

class named_choice : public testing::TestWithParam<named_case> {};

TEST_P(named_choice, opens_that_display_or_says_why_not)
{
    const named_case& c = GetParam();
    choice_case faked{};
    faked.window = c.kind == window ? c.state : fails;
    faked.terminal = c.kind == terminal ? c.state : fails;
    std::vector<std::string> tried;
    const std::vector<display_entry> table = faked_table(faked, tried);
    std::string error;
    const display_entry* said = nullptr;
    // The host has every display, so that no rule of auto's could be what decides.
    const std::unique_ptr<display> shown =
        make_display(table, {c.kind, palette::gray}, host(":0", "", true), error, &said);
    if (*c.error) {
        EXPECT_EQ(nullptr, shown);
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(nullptr, said) << "no row is reported when nothing is built";
        return;
    }
    ASSERT_NE(nullptr, shown) << error;
    EXPECT_EQ(c.kind, static_cast<const fake_display&>(*shown).kind());
    ASSERT_NE(nullptr, said);
    EXPECT_EQ(c.kind, said->name);
    EXPECT_EQ(std::vector<std::string>{c.kind}, tried);
}

INSTANTIATE_TEST_SUITE_P(
    hosts, named_choice,
    testing::Values(named_case{"window", window, works, ""},
                    named_case{"window_fails", window, fails, "does not open"},
                    named_case{"window_not_built", window, missing, "this build has no window display support"},
                    named_case{"terminal", terminal, works, ""},
                    named_case{"terminal_not_built", terminal, missing,
                               "this build has no terminal display support"},
                    named_case{"none", none, works, ""}),
    [](const auto& info) { return case_name(info.param.name); });

TEST(display_table, names_feed_the_options)
{
    EXPECT_EQ("auto|window|terminal|none", display_names("|", "|"));
    EXPECT_EQ("auto, window, terminal or none", display_names(", ", " or "));
    for (const display_entry& row : display_table()) {
        ASSERT_EQ(&row, find_display(row.name));
        EXPECT_EQ(row.built, static_cast<bool>(row.open)) << row.name;
    }
    EXPECT_EQ(nullptr, find_display("auto"));
    EXPECT_EQ(nullptr, find_display("Window"));
}

// The real rule of the window's session: without DISPLAY and WAYLAND_DISPLAY it does not even try.
TEST(display_table, named_window_without_a_session_says_so)
{
    const display_entry* window_row = find_display("window");
    ASSERT_NE(nullptr, window_row);
    if (!window_row->built)
        PLANEVIEW_SKIP("this build has no window display");
    std::string error;
    EXPECT_EQ(nullptr, make_display({window, palette::gray}, host("", "", true), error));
    EXPECT_EQ("cannot open a window: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)", error);
}

// The real rule of the terminal: it shows only where standard output is the terminal, and says so
// before anything is drawn or asked.
TEST(display_table, named_terminal_without_a_terminal_output_says_so)
{
    const display_entry* terminal_row = find_display("terminal");
    ASSERT_NE(nullptr, terminal_row);
    if (!terminal_row->built)
        PLANEVIEW_SKIP("this build has no terminal display");
    std::string error;
    EXPECT_EQ(nullptr, make_display({terminal, palette::gray}, host("", "", false, true), error));
    EXPECT_EQ("cannot show in the terminal: standard output is not a terminal", error);
}

} // namespace
} // namespace planeview
