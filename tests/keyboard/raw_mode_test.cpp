#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "hosts/none_display.h"
#include "keyboard/raw_mode.h"
#include "keyboard/terminal_input.h"
#include "tests/support/eventually.h"
#include "tests/support/read_within.h"

namespace planeview {
namespace {

// A pseudo-terminal: the test types on the master side, the code under test reads the slave side.
class pty_pair : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
        ASSERT_EQ(0, tcgetattr(slave, &cooked));
    }
    void TearDown() override
    {
        close(master);
        close(slave);
    }
    termios settings() const
    {
        termios now{};
        tcgetattr(slave, &now);
        return now;
    }
    void type(const char* bytes) const { ASSERT_EQ(ssize_t(strlen(bytes)), write(master, bytes, strlen(bytes))); }
    // How many bytes typed wait unread on the slave side.
    int queued() const
    {
        int bytes = -1;
        return ioctl(slave, FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    // Waits (up to 5 s) until bytes typed have arrived on the slave side: a write to the master side
    // reaches it a little later.
    bool await_queued(int bytes) const
    {
        return testing_support::eventually([this, bytes] { return queued() == bytes; }, 5,
                                           std::chrono::milliseconds(1));
    }
    // Whether the slave has its cooked settings back.
    bool restored() const
    {
        const termios now = settings();
        return now.c_lflag == cooked.c_lflag && now.c_iflag == cooked.c_iflag;
    }

    int master = -1;
    int slave = -1;
    termios cooked{};
};

// A child's wait status in words, to compare with the end a case expects: "exit 0", "signal 15".
std::string ending_of(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// The end of a child that signal ends, or that exits with status 0 when signal is 0.
std::string ended_by(int signal) { return signal ? "signal " + std::to_string(signal) : "exit 0"; }

TEST_F(pty_pair, raw_mode_turns_off_line_editing_echo_and_cr_translation_but_keeps_signals)
{
    ASSERT_TRUE(cooked.c_lflag & (ICANON | ECHO));
    ASSERT_TRUE(cooked.c_iflag & ICRNL);
    {
        const raw_mode raw(slave);
        ASSERT_TRUE(raw.active());
        const termios now = settings();
        EXPECT_FALSE(now.c_lflag & ICANON);
        EXPECT_FALSE(now.c_lflag & ECHO);
        EXPECT_FALSE(now.c_iflag & ICRNL);
        EXPECT_TRUE(now.c_lflag & ISIG);
        EXPECT_EQ(1, now.c_cc[VMIN]);
    }
    EXPECT_TRUE(restored());
}

TEST_F(pty_pair, enter_gives_13_and_one_byte_is_one_key)
{
    const raw_mode raw(slave);
    type("\r \xff");
    EXPECT_EQ(13, read_byte(slave));
    EXPECT_EQ(32, read_byte(slave));
    EXPECT_EQ(255, read_byte(slave));
}

// Keys typed before raw mode, during it, and between two spells of it all stay readable.
TEST_F(pty_pair, typed_ahead_keys_are_kept)
{
    type("ab");
    pollfd pending{slave, POLLIN, 0};
    {
        const raw_mode raw(slave);
        ASSERT_TRUE(raw.active());
        ASSERT_EQ(1, poll(&pending, 1, 5000));
        EXPECT_EQ('a', read_byte(slave));
        type("\r");
        // Typed in raw mode, so no translation to a line feed: wait until it has arrived.
        ASSERT_TRUE(await_queued(2));
    }
    const raw_mode again(slave);
    EXPECT_EQ('b', read_byte(slave));
    EXPECT_EQ(13, read_byte(slave));
}

// An answer that came before its deadline but was never read (the program ended before it needed
// it, after the deadline): leaving raw mode still takes it, so that no shell reads it as typed.
TEST_F(pty_pair, an_answer_that_waited_unread_goes_when_raw_mode_ends_after_its_deadline)
{
    {
        const raw_mode raw(slave);
        ASSERT_TRUE(raw.active());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        raw_mode::expect_answer(deadline);
        const char answer[] = "\033[?63;1;2;4;6;9;15;16;22;28c";
        type(answer);
        ASSERT_TRUE(await_queued(static_cast<int>(strlen(answer))));
        std::this_thread::sleep_until(deadline);
    }
    EXPECT_EQ(0, queued()) << "the answer was left for the next reader";
}

TEST_F(pty_pair, no_terminal_is_left_alone)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const raw_mode raw(fds[0]);
    EXPECT_FALSE(raw.active());
    close(fds[0]);
    close(fds[1]);
}

// The child enters raw mode and ends without running the destructor: by exit(), by an ending signal,
// by an exception that nobody catches. The terminal, shared with the parent, must have its settings
// back.
TEST_F(pty_pair, terminal_is_restored_when_the_process_ends_in_raw_mode)
{
    const struct {
        const char* how;
        int signal;     // that ends the child; 0: exit status 0
        void (*end)();  // in the child, in raw mode
    } ways[] = {
        {"exit", 0, [] { raw_mode::set_farewell("bye"); std::exit(0); }},
        {"SIGINT", SIGINT, [] { raise(SIGINT); }},
        {"SIGQUIT", SIGQUIT, [] { raise(SIGQUIT); }},
        {"SIGTERM", SIGTERM, [] { raise(SIGTERM); }},
        {"SIGHUP", SIGHUP, [] { raise(SIGHUP); }},
        {"SIGABRT", SIGABRT, [] { raise(SIGABRT); }},
        // Thrown where nothing catches it: std::terminate, then abort().
        {"uncaught exception", SIGABRT, [] { std::thread([] { throw std::runtime_error("redraw failed"); }).join(); }},
    };
    for (const auto& way : ways) {
        std::fflush(nullptr);  // nothing buffered twice
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGABRT would dump one
            static raw_mode* raw = new raw_mode(slave);  // never destroyed
            if (!raw->active())
                _exit(3);
            way.end();
            _exit(5);  // the way did not end the child
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ(ended_by(way.signal), ending_of(status)) << way.how;
        EXPECT_TRUE(restored()) << way.how;
    }
    // The farewell was written on the way out by exit().
    char said[8] = {};
    EXPECT_EQ(3, read(master, said, sizeof said));
    EXPECT_STREQ("bye", said);
}

// A farewell of any length is written whole, the last one set: at the end of the scope and from the
// handler of an ending signal.
TEST_F(pty_pair, the_last_farewell_set_is_written_whole_at_any_length)
{
    std::string long_one(3000, ' ');  // no line ends, which the terminal would translate
    for (std::size_t i = 0; i < long_one.size(); ++i)
        long_one[i] = static_cast<char>('a' + i % 26);
    const struct {
        const char* name;
        std::vector<std::string> set;  // in order; the last is written
        int signal;                    // 0: the scope ends
    } cases[] = {
        {"long", {long_one}, 0},
        {"long_then_short", {long_one, "bye"}, 0},
        {"short_then_long", {"bye", long_one + "!"}, 0},
        {"emptied", {long_one, ""}, 0},
        {"long_at_a_signal", {"bye", long_one}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            {
                const raw_mode raw(slave);
                if (!raw.active())
                    _exit(3);
                for (const std::string& farewell : c.set)
                    raw_mode::set_farewell(farewell);
                if (c.signal)
                    raise(c.signal);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        const std::string& want = c.set.back();
        std::string got = testing_support::read_within(master, want.size(), std::chrono::seconds(5));
        pollfd more{master, POLLIN, 0};  // and nothing after it
        char extra[64];
        const ssize_t extra_bytes = poll(&more, 1, 0) == 1 ? read(master, extra, sizeof extra) : 0;
        if (extra_bytes > 0)
            got.append(extra, static_cast<std::size_t>(extra_bytes));
        EXPECT_EQ(ended_by(c.signal), ending_of(status));
        EXPECT_EQ(want.size(), got.size());
        EXPECT_TRUE(want == got) << got.substr(0, 40);
        EXPECT_TRUE(restored());
    }
}

// Ctrl-Z: the terminal's settings come back and the program stops; continued, it is raw again and
// the wake-up is noted, so that the display redraws.
TEST_F(pty_pair, stop_restores_and_continue_reenters_raw_mode)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);  // a group of its own with its parent outside: stops are not discarded
        int result = 3;
        {
            const raw_mode raw(slave);
            if (raw.active()) {
                raw_mode::set_farewell("bye");
                raise(SIGTSTP);
                // Continued: raw again, and a wake-up waiting.
                pollfd woken{raw.wake_fd(), POLLIN, 0};
                termios now{};
                tcgetattr(slave, &now);
                result = poll(&woken, 1, 5000) == 1 && raw.take_wakes() && !(now.c_lflag & ICANON) ? 0 : 4;
            }
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(restored());
    char said[8] = {};
    EXPECT_EQ(3, read(master, said, sizeof said));  // the farewell, written before stopping
    ASSERT_EQ(0, kill(child, SIGCONT));
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ("exit 0", ending_of(status));
    EXPECT_TRUE(restored());
}

TEST_F(pty_pair, signals_ignored_by_the_caller_stay_ignored)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGINT, SIG_IGN);  // as under nohup or trap ''
        const raw_mode raw(slave);
        raise(SIGINT);
        termios now{};
        tcgetattr(slave, &now);
        // Still running, and still in raw mode: the signal neither ended it nor restored the terminal.
        _exit(raw.active() && !(now.c_lflag & ICANON) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ("exit 0", ending_of(status));
}

// Standard input replaced by a pipe for the length of a test.
class piped_stdin : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, pipe(fds));
        saved = dup(STDIN_FILENO);
        ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
        close(fds[0]);
    }
    void TearDown() override
    {
        dup2(saved, STDIN_FILENO);
        close(saved);
        if (fds[1] >= 0)
            close(fds[1]);
    }
    void feed_and_close(const std::string& bytes)
    {
        ASSERT_EQ(ssize_t(bytes.size()), write(fds[1], bytes.data(), bytes.size()));
        close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    int saved = -1;
};

TEST_F(piped_stdin, none_display_reads_bytes_and_treats_the_end_as_space)
{
    feed_and_close("q\r\x80");
    none_display screen(false);
    EXPECT_EQ('q', screen.read_key());
    EXPECT_EQ(13, screen.read_key());
    EXPECT_EQ(0x80, screen.read_key());
    EXPECT_EQ(32, screen.read_key());
    EXPECT_EQ(32, screen.read_key());
}

} // namespace
} // namespace planeview
