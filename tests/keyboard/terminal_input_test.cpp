// The key reader on a pseudo-terminal: one key press is one key, whole escape sequences and UTF-8
// characters included, however the bytes are split across reads; an Escape alone is a key once
// nothing follows it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <pty.h>
#include <unistd.h>

#include "hosts/none_display.h"
#include "keyboard/key_parser.h"
#include "keyboard/terminal_input.h"
#include "tests/support/eventually.h"
#include "tests/support/reader_wait.h"

using namespace planeview;

namespace {

class key_terminal : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr)); }
    void TearDown() override
    {
        close(master);
        close(slave);
    }
    void type(const std::string& bytes) const
    {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
    }
    // Types the pieces one at a time, each once the calling thread, reading, has taken the one before:
    // each comes in a read of its own, as a slow line or a busy terminal splits them.
    std::thread type_piecewise(std::vector<std::string> pieces) const
    {
        const testing_support::watched_reader reader(testing_support::current_thread(), slave);
        return std::thread([this, reader, pieces = std::move(pieces)] {
            for (const std::string& piece : pieces)
                EXPECT_TRUE(reader.type_and_await_taken([&] { type(piece); }, 10)) << "not taken: " << piece;
        });
    }
    int master = -1;
    int slave = -1;
};

struct typing_case {
    const char* what;
    std::string typed;
    std::vector<int> keys;
};

TEST_F(key_terminal, each_key_press_counts_once)
{
    const typing_case cases[] = {
        {"Right arrow", "\033[C", {other_key}},
        {"F1, SS3 form", "\033OP", {other_key}},
        {"F5 with parameters", "\033[15~", {other_key}},
        {"Shift-F5", "\033[15;2~", {other_key}},
        {"e-acute", "\xc3\xa9", {233}},
        {"Enter and space", "\r ", {13, 32}},
        {"typed ahead: arrows, F key, character, Enter", "\033[A\033[B\033OQ\xc3\xa9\r",
         {other_key, other_key, other_key, 233, 13}},
        {"a late answer between keys", " \033[?64;1;2c\r", {32, 13}},
        {"Ctrl-J, and Return typed before raw mode (a line feed then)", "\n", {13}},
    };
    terminal_input input(slave, false);
    ASSERT_TRUE(input.raw());
    for (const typing_case& c : cases) {
        type(c.typed);
        for (const int key : c.keys)
            EXPECT_EQ(key, input.read_key({})) << c.what;
        type("z");  // nothing of the case is left over
        EXPECT_EQ('z', input.read_key({})) << c.what;
    }
}

TEST_F(key_terminal, sequences_split_across_reads_are_one_key)
{
    terminal_input input(slave, false);
    std::thread typist = type_piecewise({"\033", "[1", ";5", "C", "\xc3", "\xa9", "\033O", "P\r"});
    EXPECT_EQ(other_key, input.read_key({}));  // Ctrl-Right
    EXPECT_EQ(233, input.read_key({}));
    EXPECT_EQ(other_key, input.read_key({}));  // F1
    EXPECT_EQ(13, input.read_key({}));
    typist.join();
}

TEST_F(key_terminal, escape_alone_is_a_key_once_nothing_follows)
{
    terminal_input input(slave, false);
    // Each typed once the key before it is read: the first ESC waits for more and gets nothing within
    // the gap, the Escape key. The "[" after it is a key of its own, and so is the last ESC.
    type("\033");
    EXPECT_EQ(escape_key, input.read_key({}));
    type("[");
    EXPECT_EQ('[', input.read_key({}));
    type("\033");
    EXPECT_EQ(escape_key, input.read_key({}));
}

TEST_F(key_terminal, end_of_input_after_a_partial_key)
{
    terminal_input input(slave, false);
    // The terminal goes away while the reader waits for the rest: once it has taken the partial key.
    const testing_support::watched_reader reader(testing_support::current_thread(), slave);
    std::thread hangup([this, reader] {
        EXPECT_TRUE(reader.type_and_await_taken([this] { type("\033["); }, 10));
        close(master);
        master = -1;
    });
    EXPECT_EQ(other_key, input.read_key({}));
    hangup.join();
    EXPECT_EQ(-1, input.read_key({}));
}

TEST_F(key_terminal, a_wake_up_runs_the_redraw_and_the_wait_goes_on)
{
    terminal_input input(slave, true);
    std::atomic<int> redraws = 0;
    const testing_support::watched_reader reader(testing_support::current_thread(), slave);
    // The resize while the reader waits; the key once the redraw has run.
    std::thread resizer([this, reader, &redraws] {
        EXPECT_TRUE(reader.await_idle(10));
        kill(getpid(), SIGWINCH);
        EXPECT_TRUE(testing_support::eventually([&redraws] { return redraws > 0; }, 10));
        type(" ");
    });
    EXPECT_EQ(32, input.read_key([&redraws] { ++redraws; }));
    resizer.join();
    EXPECT_EQ(1, redraws);
}

// The headless display on a terminal reads key presses too (a line feed as carriage return); on
// anything else a byte is a key.
TEST_F(key_terminal, none_display_on_a_terminal_reads_key_presses)
{
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(dup2(slave, STDIN_FILENO), 0);
    {
        none_display screen(true);
        type("\033[C\xc3\xa9\r\n");
        EXPECT_EQ(other_key, screen.read_key());
        EXPECT_EQ(233, screen.read_key());
        EXPECT_EQ(13, screen.read_key());
        EXPECT_EQ(13, screen.read_key());
    }
    // From a pipe a byte is a key, a line feed too.
    int keys[2];
    ASSERT_EQ(0, pipe(keys));
    ASSERT_EQ(2, write(keys[1], "\n\r", 2));
    close(keys[1]);
    ASSERT_GE(dup2(keys[0], STDIN_FILENO), 0);
    {
        none_display screen(false);
        EXPECT_EQ(10, screen.read_key());
        EXPECT_EQ(13, screen.read_key());
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(keys[0]);
}

} // namespace
