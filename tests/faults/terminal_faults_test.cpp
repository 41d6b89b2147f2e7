// The terminal display on a pseudo-terminal that the test plays, under faults: the terminal's answers
// to the start-up query are never left for the shell, every ending signal and a closed pipe give the
// terminal its settings back, a terminal that reports an absurd size gets a picture of the picture's
// size, and a tmux server that never answers is given up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "hosts/terminal/terminal_query.h"
#include "tests/faults/child.h"
#include "tests/faults/fixtures.h"
#include "tests/faults/played_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"
#include "tests/support/stalling_server.h"

namespace faults {
namespace {

using testing_support::sorted_names;
using testing_support::stalling_server;
using testing_support::temp_dir;


// Printable for a failure message.
std::string shown(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes)
        text += c == '\033' ? std::string("\\e") : std::string(1, c);
    return text;
}

// The answers came after the query, wherever the run ended: with nothing to show, the program leaves
// at once, and the answers would be typed into the shell.
TEST(played_terminal, answers_to_the_query_are_not_left_after_an_open_failure)
{
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    temp_dir dir;
    terminal.start({planeview_program, "--display=terminal", dir / "missing.vis"});
    const auto r = terminal.finish(10);
    ASSERT_TRUE(r) << "planeview went on after an open failure";
    EXPECT_EQ(1, r->end.status);
    EXPECT_NE(std::string::npos, terminal.output.find("\033[c")) << "the terminal was not asked";
    const std::optional<std::string> left = terminal.input_left_unread(10);
    ASSERT_TRUE(left) << "what was typed did not arrive";
    EXPECT_EQ("", shown(*left)) << "left for the shell to read";
    EXPECT_TRUE(terminal.settings_restored());
}

// What the program drew its picture in, from what it wrote to the terminal.
std::string graphics_drawn(const std::string& output)
{
    if (output.find("\033_Ga=T,") != std::string::npos)
        return "kitty";
    if (output.find("\033P0;1;0q") != std::string::npos)
        return "sixels";
    if (output.find("\342\226") != std::string::npos)  // block symbols, U+2580 to U+25BF
        return "symbols";
    return "nothing";
}

struct late_input_case {
    const char* name;
    std::string answer;  // what the terminal answers at once; empty: nothing
    const char* graphics;
};

void PrintTo(const late_input_case& c, std::ostream* os) { *os << c.name; }

class late_first_input : public testing::TestWithParam<late_input_case> {};

// The picture's first byte comes through a pipe after the patience for the terminal's answers is over,
// as from a slow decompressor, ssh or a FIFO, while the terminal answered at once: its answers still
// choose the graphics, and a terminal that answers nothing still gets symbols.
TEST_P(late_first_input, the_graphics_are_chosen_from_the_answers_that_came_at_once)
{
    const late_input_case& c = GetParam();
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    terminal.answer = c.answer;
    int in[2];
    ASSERT_EQ(0, pipe(in));
    terminal.start({planeview_program, "--display=terminal", "-"}, [&] {
        if (dup2(in[0], 0) < 0)
            _exit(127);
        close(in[0]);
        close(in[1]);
    });
    close(in[0]);
    // The program's patience began before it sent the query, so it is over by the query's sighting
    // plus the patience.
    const bool patience_over = terminal.pump(
        [&] { return terminal.asked && clock::now() >= *terminal.asked + planeview::terminal_query::patience; }, 10);
    if (!patience_over)
        close(in[1]);
    ASSERT_TRUE(patience_over) << "the terminal was not asked";
    // The picture fits in the pipe: the write does not wait for the reader.
    const std::string picture = testing_support::read_file(sample("camera.vis"));
    const ssize_t written = write(in[1], picture.data(), picture.size());
    close(in[1]);
    ASSERT_EQ(static_cast<ssize_t>(picture.size()), written);
    ASSERT_TRUE(terminal.pump([&] { return graphics_drawn(terminal.output) != "nothing"; }, 20)) << "no picture";
    terminal.type("\r");
    const auto r = terminal.finish(10);
    ASSERT_TRUE(r) << "planeview did not end on Return";
    EXPECT_EQ(0, r->end.status) << "signal " << r->end.signal;
    EXPECT_EQ(c.graphics, graphics_drawn(terminal.output));
    EXPECT_TRUE(terminal.settings_restored());
}

INSTANTIATE_TEST_SUITE_P(
    planeview, late_first_input,
    testing::Values(late_input_case{"xterm_vt340", xterm_attributes, "sixels"},
                    late_input_case{"konsole", std::string("\033_Gi=31;OK\033\\") + "\033[?62;4;22c", "kitty"},
                    late_input_case{"silent", "", "symbols"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ending_case {
    const char* name;
    int signal;
};

void PrintTo(const ending_case& c, std::ostream* os) { *os << c.name; }

class ending_signal : public testing::TestWithParam<ending_case> {};

// Each signal whose default action ends the program, sent while the terminal display waits for a key
// (SIGTRAP is how glib aborts, in libchafa); a user in a plain sh would otherwise type blind.
TEST_P(ending_signal, during_the_key_wait_restores_the_terminal_and_ends_by_it)
{
    const ending_case& c = GetParam();
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    temp_dir dir;
    write_picture(dir / "pic.raw");
    terminal.start({planeview_program, "--display=terminal", dir / "pic.raw"}, [] {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    });
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find("pic.raw") != std::string::npos; }, 20))
        << "no picture named";
    ASSERT_TRUE(terminal.raw_now());
    ASSERT_EQ(0, kill(terminal.pid(), c.signal));
    const auto r = terminal.finish(10);
    ASSERT_TRUE(r) << "planeview went on after " << strsignal(c.signal);
    EXPECT_EQ(c.signal, r->end.signal) << "status " << r->end.status;
    EXPECT_TRUE(terminal.settings_restored()) << "the terminal was left raw";
}

INSTANTIATE_TEST_SUITE_P(planeview, ending_signal,
                         testing::Values(ending_case{"sigusr1", SIGUSR1}, ending_case{"sigusr2", SIGUSR2},
                                         ending_case{"sigalrm", SIGALRM}, ending_case{"sigpipe", SIGPIPE},
                                         ending_case{"sigtrap", SIGTRAP}, ending_case{"sigxcpu", SIGXCPU},
                                         ending_case{"sigvtalrm", SIGVTALRM}, ending_case{"sigrtmin", SIGRTMIN},
                                         ending_case{"sigterm", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// planeview --display=terminal a b | head -c 100: the pictures would go into the pipe, the terminal's
// answers be awaited in vain, and the closed pipe end the run by SIGPIPE. Standard output is no
// terminal, so the terminal display refuses at once: status 1, its reason in the terminal, nothing in
// the pipe, nothing asked of the terminal and its settings as they were.
TEST(played_terminal, output_into_a_pipe_is_refused_before_anything_is_drawn)
{
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    temp_dir dir;
    write_picture(dir / "a.raw");
    write_picture(dir / "b.raw");
    int out[2];
    ASSERT_EQ(0, pipe(out));
    terminal.start({planeview_program, "--display=terminal", dir / "a.raw", dir / "b.raw"}, [&] {
        if (dup2(out[1], 1) < 0)
            _exit(127);
        close(out[0]);
        close(out[1]);
    });
    close(out[1]);
    const auto r = terminal.finish(10);
    std::string piped;
    char chunk[4096];
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;)
        piped.append(chunk, static_cast<std::size_t>(got));
    close(out[0]);
    ASSERT_TRUE(r) << "planeview went on with standard output a pipe";
    EXPECT_EQ(0, r->end.signal) << "ended by " << strsignal(r->end.signal);
    EXPECT_EQ(1, r->end.status);
    EXPECT_EQ("", piped) << piped.size() << " bytes went into the pipe";
    // The message may still wait in the terminal after the program's end.
    const std::string message = "planeview: cannot show in the terminal: standard output is not a terminal";
    EXPECT_TRUE(terminal.pump([&] { return terminal.output.find(message) != std::string::npos; }, 5))
        << terminal.output;
    EXPECT_FALSE(terminal.asked) << "the terminal was asked what it can do";
    EXPECT_TRUE(terminal.settings_restored()) << "the terminal was left raw";
}

// ulimit -f with --save: the snapshot's write meets the file size limit (SIGXFSZ); the terminal comes
// back and no temporary stays.
TEST(played_terminal, file_size_limit_during_a_snapshot_restores_and_leaves_no_temporary)
{
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    temp_dir dir;
    write_picture(dir / "pic.raw");
    std::filesystem::create_directory(dir / "shots");
    terminal.start({planeview_program, "--display=terminal", "--save=" + dir / "shots", dir / "pic.raw"}, [] {
        const rlimit no_core{0, 0};
        constexpr rlim_t ten_blocks = 10240;  // ulimit -f 10
        const rlimit size_limit{ten_blocks, ten_blocks};
        if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
            _exit(127);
    });
    const auto r = terminal.finish(20);
    ASSERT_TRUE(r) << "planeview went on";
    EXPECT_EQ(SIGXFSZ, r->end.signal) << "status " << r->end.status;
    EXPECT_TRUE(terminal.settings_restored()) << "the terminal was left raw";
    EXPECT_EQ(std::vector<std::string>{}, sorted_names(dir / "shots"));
}

// stty rows 10000 cols 10000 (and 5000, and the largest size there is): the picture costs what the
// picture does, measured against the same run in a terminal of 120 x 40. (Unbounded, 5000 x 5000 cells
// took 3.8 GB; the bound allows for the sanitizers' quarantine of freed memory.)
TEST(played_terminal, absurd_size_gets_a_picture_of_its_own_size)
{
    temp_dir dir;
    write_picture(dir / "pic.raw");
    long baseline_kb = 0;
    std::size_t baseline_bytes = 0;
    for (const unsigned short cells : {40, 5000, 10000, 65535}) {
        SCOPED_TRACE(cells);
        played_terminal terminal(cells == 40 ? 120 : cells, cells);
        ASSERT_TRUE(terminal.ready());
        terminal.start({planeview_program, "--display=terminal", "--graphics=symbols", dir / "pic.raw"});
        ASSERT_TRUE(terminal.pump([&] { return terminal.output.find("pic.raw") != std::string::npos; }, 30))
            << "no picture named";
        terminal.type("\r");
        const auto r = terminal.finish(10);
        ASSERT_TRUE(r) << "planeview did not end on Return";
        EXPECT_EQ(0, r->end.status) << "signal " << r->end.signal;
        EXPECT_TRUE(terminal.settings_restored());
        if (cells == 40) {
            baseline_kb = r->usage.ru_maxrss;
            baseline_bytes = terminal.output.size();
            continue;
        }
        // At most 640 x 225 cells of a symbol and its colours, against about 100 x 38.
        EXPECT_LT(terminal.output.size(), 100 * baseline_bytes);
        EXPECT_LT(r->usage.ru_maxrss, baseline_kb + 512L * 1024) << "kB resident, against " << baseline_kb;
        std::cout << cells << " x " << cells << " cells: " << terminal.output.size() << " bytes written, "
                  << r->usage.ru_maxrss << " kB resident (120 x 40: " << baseline_bytes << " bytes, "
                  << baseline_kb << " kB)\n";
    }
}

// TMUX names a server that takes the connection and never answers: tmux is given up after a second,
// and the picture comes as symbols.
TEST(played_terminal, silent_tmux_server_is_given_up)
{
    const stalling_server server("");
    if (server.path().empty())
        PLANEVIEW_SKIP("no socket can listen here");
    played_terminal terminal(120, 40);
    ASSERT_TRUE(terminal.ready());
    temp_dir dir;
    write_picture(dir / "pic.raw");
    const auto started = clock::now();
    terminal.start({planeview_program, "--display=terminal", dir / "pic.raw"},
                   [&] { setenv("TMUX", (server.path() + ",1,0").c_str(), 1); });
    const bool named = terminal.pump([&] { return terminal.output.find("pic.raw") != std::string::npos; }, 5);
    const double waited = std::chrono::duration<double>(clock::now() - started).count();
    ASSERT_TRUE(named) << "the picture did not come: planeview still waits on the silent tmux";
    EXPECT_LT(waited, 4.0);
    terminal.type("\r");
    const auto r = terminal.finish(10);
    ASSERT_TRUE(r);
    EXPECT_EQ(0, r->end.status);
    EXPECT_TRUE(terminal.settings_restored());
}

} // namespace
} // namespace faults
