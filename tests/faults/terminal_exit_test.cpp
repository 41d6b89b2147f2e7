// What the terminal display leaves when a run ends, in a pseudo-terminal played as a terminal with kitty
// graphics: the last picture stays placed (the terminal keeps it in its scrollback like text), with
// the cursor under its name line and the messages, however the run ends; and each run's picture has an
// id of its own, so that a later run, replacing its own picture, leaves the one an earlier run left.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "tests/faults/fixtures.h"
#include "tests/faults/played_terminal.h"
#include "tests/support/run_program.h"

namespace faults {
namespace {

using testing_support::temp_dir;

// What a terminal with kitty graphics answers to the query (no cell size: the picture's is guessed).
const std::string kitty_answer = std::string("\033_Gi=31;OK\033\\") + "\033[?62;4;22c";

// The ids of the kitty images that output transmits or deletes (the query's own, a=q, not).
std::set<std::string> image_ids(const std::string& output)
{
    static const std::regex command("\033_G([^;\033]*)");
    static const std::regex id("(^|,)i=([0-9]+)");
    std::set<std::string> ids;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), command); it != std::sregex_iterator(); ++it) {
        const std::string keys = (*it)[1];
        std::smatch found;
        if (keys.find("a=q") == std::string::npos && std::regex_search(keys, found, id))
            ids.insert(found[2]);
    }
    return ids;
}

// A cursor movement other than a line end: a position, a move up, a restored cursor, a cleared screen.
bool moves_the_cursor(const std::string& text)
{
    static const std::regex moving("\033\\[[0-9;]*[HfAJ]|\0338");
    return std::regex_search(text, moving);
}

enum class way_out { key_return, short_file, interrupt };

struct exit_case {
    const char* name;
    way_out how;
    int status;  // -1: ended by the signal
    int signal;
};

void PrintTo(const exit_case& c, std::ostream* os) { *os << c.name; }

class kitty_exit : public testing::TestWithParam<exit_case> {};

TEST_P(kitty_exit, leaves_the_picture_placed_and_the_cursor_under_its_name)
{
    const exit_case& c = GetParam();
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    terminal.answer = kitty_answer;
    temp_dir dir;
    const std::string name = c.how == way_out::short_file ? "short.raw" : "pic.raw";
    if (c.how == way_out::short_file)
        testing_support::write_file(dir / name, testing_support::read_file(sample("camera-tall.raw")).substr(0, 77 * 256 + 100));
    else
        write_picture(dir / name);
    terminal.start({planeview_program, "--display=terminal", dir / name});
    if (c.how != way_out::short_file) {
        ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(name) != std::string::npos; }, 20))
            << "no picture named";
        if (c.how == way_out::key_return) {
            terminal.type("\r");
        } else {
            ASSERT_EQ(0, kill(terminal.pid(), SIGINT));
        }
    }
    const auto r = terminal.finish(10);
    ASSERT_TRUE(r) << "planeview went on";
    EXPECT_EQ(c.status, r->end.status);
    EXPECT_EQ(c.signal, r->end.signal);
    // What the program wrote last may still wait in the terminal after its end; it ends with a line end.
    EXPECT_TRUE(terminal.pump([&] { return terminal.output.ends_with("\r\n"); }, 5))
        << "the output does not end with a line end: " << shown(terminal.output.substr(terminal.output.size() - std::min<std::size_t>(80, terminal.output.size())));

    const std::size_t image = terminal.output.rfind("\033_Ga=T,");
    ASSERT_NE(std::string::npos, image) << "no kitty image drawn";
    EXPECT_EQ(std::string::npos, terminal.output.find("a=d", image))
        << "the picture was deleted at the end: " << shown(terminal.output.substr(terminal.output.find("a=d", image)));
    // From the name line on only line ends and text: the shell's prompt comes under it all.
    const std::size_t named = terminal.output.find(name, image);
    ASSERT_NE(std::string::npos, named) << "no name under the picture";
    const std::string after = terminal.output.substr(named);
    EXPECT_FALSE(moves_the_cursor(after)) << shown(after);
    if (c.how == way_out::short_file) {
        EXPECT_NE(std::string::npos, after.find("ERR found")) << shown(after);
    }
    EXPECT_TRUE(terminal.settings_restored());
}

// Ctrl-C during the key wait leaves the screen as Return does: a user who stops the program keeps what
// it showed, as with any program's output.
INSTANTIATE_TEST_SUITE_P(planeview, kitty_exit,
                         testing::Values(exit_case{"return", way_out::key_return, 0, 0},
                                         exit_case{"short_file", way_out::short_file, 1, 0},
                                         exit_case{"interrupt", way_out::interrupt, -1, SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(kitty_exit, a_later_run_leaves_the_picture_of_an_earlier_one)
{
    temp_dir dir;
    write_picture(dir / "pic.raw");
    std::set<std::string> ids[2];
    for (std::set<std::string>& run : ids) {
        played_terminal terminal(120, 40);
        ASSERT_TRUE(terminal.ready());
        terminal.answer = kitty_answer;
        terminal.start({planeview_program, "--display=terminal", dir / "pic.raw"});
        ASSERT_TRUE(terminal.pump([&] { return terminal.output.find("pic.raw") != std::string::npos; }, 20))
            << "no picture named";
        terminal.type("\r");
        ASSERT_TRUE(terminal.finish(10)) << "planeview did not end on Return";
        run = image_ids(terminal.output);
    }
    ASSERT_EQ(1u, ids[0].size()) << "one picture, one image";
    EXPECT_EQ(0u, ids[1].count(*ids[0].begin())) << "the second run replaced or deleted image " << *ids[0].begin();
}

} // namespace
} // namespace faults
