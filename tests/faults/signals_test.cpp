// SIGINT, SIGTERM and SIGHUP, and Ctrl-C typed, while planeview waits for a key: the program ends by
// the signal (it neither hangs nor carries on), and a terminal on standard input gets its settings back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/faults/child.h"
#include "tests/faults/fixtures.h"
#include "tests/support/run_program.h"

namespace faults {
namespace {

using testing_support::temp_dir;

enum class keys_from { terminal, pipe };
enum class stop_by { kill_signal, typed_ctrl_c };

struct signal_case {
    const char* name;
    keys_from input;
    stop_by how;
    int signal;
};

void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }


// The process state letter from /proc: 'S' while it sleeps in a read.
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close_paren = line.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= line.size() ? '?' : line[close_paren + 2];
}

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class key_wait : public testing::TestWithParam<signal_case> {};

TEST_P(key_wait, signal_ends_planeview_and_restores_the_terminal)
{
    const auto& c = GetParam();
    temp_dir dir;
    write_picture(dir / "pic.raw");
    int master = -1;
    int slave = -1;
    int pipe_ends[2] = {-1, -1};
    if (c.input == keys_from::terminal) {
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    } else {
        ASSERT_EQ(0, pipe(pipe_ends));
    }
    termios before{};
    if (slave >= 0) {
        ASSERT_EQ(0, tcgetattr(slave, &before));
    }

    const std::string snapshot = dir / "shots/pic.png";
    const pid_t pid = start({planeview_program, "--display=none", "--save=" + dir / "shots", dir / "pic.raw"}, [&] {
        const int keys = slave >= 0 ? slave : pipe_ends[0];
        const int quiet = open("/dev/null", O_WRONLY);
        // A session of its own with the terminal as its controlling one, so that Ctrl-C reaches it.
        if (slave >= 0 && (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0))
            _exit(127);
        if (quiet < 0 || dup2(keys, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
            _exit(127);
        signal(c.signal, SIG_DFL);
    });

    // Waiting for the key: the snapshot is written first, then the read sleeps (in raw mode on a terminal).
    const bool waiting = eventually(
        [&] {
            termios now{};
            const bool raw = slave < 0 || (tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON));
            return std::filesystem::exists(snapshot) && raw && process_state(pid) == 'S';
        },
        30);
    if (!waiting)
        kill(pid, SIGKILL);
    ASSERT_TRUE(waiting) << "planeview did not come to its key wait";

    if (c.how == stop_by::typed_ctrl_c) {
        ASSERT_EQ(1, write(master, "\x03", 1));
    } else {
        ASSERT_EQ(0, kill(pid, c.signal));
    }
    const std::optional<ending> end = wait_for(pid, 10);
    ASSERT_TRUE(end) << "planeview went on waiting after " << strsignal(c.signal);
    EXPECT_EQ(c.signal, end->signal) << "ended with status " << end->status;

    if (slave >= 0) {
        termios after{};
        ASSERT_EQ(0, tcgetattr(slave, &after));
        EXPECT_TRUE(same_settings(before, after)) << "the terminal was left in raw mode";
        close(master);
        close(slave);
    } else {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    planeview, key_wait,
    testing::Values(signal_case{"terminal_sigint", keys_from::terminal, stop_by::kill_signal, SIGINT},
                    signal_case{"terminal_sigterm", keys_from::terminal, stop_by::kill_signal, SIGTERM},
                    signal_case{"terminal_sighup", keys_from::terminal, stop_by::kill_signal, SIGHUP},
                    signal_case{"terminal_ctrl_c", keys_from::terminal, stop_by::typed_ctrl_c, SIGINT},
                    signal_case{"pipe_sigint", keys_from::pipe, stop_by::kill_signal, SIGINT},
                    signal_case{"pipe_sigterm", keys_from::pipe, stop_by::kill_signal, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace faults
