// The terminal display reads the environment it is handed in the host facts, not the process's: a
// child with a pseudo-terminal as its controlling terminal opens it through the factory with one
// environment in the facts and another in its own, and says which graphics it chose.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hosts/display_factory.h"
#include "hosts/terminal/terminal_display.h"
#include "tests/hosts/case_name.h"
#include "tests/support/skip.h"

using namespace planeview;

namespace {

struct environment_case {
    const char* what;
    const char* process_term;               // TERM in the process's own environment
    std::vector<std::string> handed_in;     // the host facts' environment
    terminal_graphics graphics;
    symbol_colours colours;
};

void PrintTo(const environment_case& c, std::ostream* os) { *os << c.what; }

// In the child: opens the terminal display on the controlling terminal and writes its choice, two
// bytes, to report; the exit status says how far it came.
[[noreturn]] void choose_in_child(const environment_case& c, int slave, int report)
{
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
        _exit(3);
    // The process's own environment says something else than the facts handed in.
    setenv("TERM", c.process_term, 1);
    setenv("TERM_PROGRAM", "WezTerm", 1);  // sixels, were it read
    unsetenv("TMUX");
    unsetenv("COLORTERM");
    host_facts host;
    host.environment = c.handed_in;
    host.stdin_is_terminal = host.stdout_is_terminal = true;
    display_options options;
    options.display = "terminal";
    std::string error;
    std::unique_ptr<display> opened = make_display(options, host, error);
    auto* const terminal = dynamic_cast<terminal_display*>(opened.get());
    if (!terminal)
        _exit(4);
    const terminal_choice& chosen = terminal->choice();
    const char bytes[2] = {static_cast<char>(chosen.graphics), static_cast<char>(chosen.colours)};
    const bool written = write(report, bytes, sizeof bytes) == 2;
    opened.reset();
    _exit(written ? 0 : 5);
}

class terminal_environment : public testing::TestWithParam<environment_case> {};

TEST_P(terminal_environment, the_display_reads_the_environment_handed_in)
{
    const environment_case& c = GetParam();
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        PLANEVIEW_SKIP("no pseudo-terminal to open: " << std::strerror(errno));
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        close(report[0]);
        choose_in_child(c, slave, report[1]);
    }
    close(slave);
    close(report[1]);

    // What the display writes to the terminal (its query) is read away; its choice comes on the pipe,
    // after a query that nobody answers has waited its patience.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        pollfd watched[2] = {{report[0], POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(watched, 2, 100) <= 0)
            continue;
        char bytes[4096];
        if (watched[1].revents & POLLIN) {
            [[maybe_unused]] const ssize_t drained = read(master, bytes, sizeof bytes);
        }
        if (watched[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(report[0], bytes, 2 - got.size());
            if (n <= 0)
                break;
            got.append(bytes, static_cast<std::size_t>(n));
        }
    }
    if (got.size() < 2)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(report[0]);
    close(master);
    ASSERT_EQ(2u, got.size()) << "the child gave no choice; status " << status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(static_cast<int>(c.graphics), got[0]);
    EXPECT_EQ(static_cast<int>(c.colours), got[1]);
}

INSTANTIATE_TEST_SUITE_P(
    handed_in, terminal_environment,
    testing::Values(
        environment_case{"a dumb TERM handed in, a rich one in the process", "xterm-kitty", {"TERM=dumb"},
                         terminal_graphics::symbols, symbol_colours::none},
        environment_case{"no TERM handed in", "xterm-256color", {}, terminal_graphics::symbols,
                         symbol_colours::none},
        environment_case{"a 256-colour TERM handed in, dumb in the process", "dumb", {"TERM=xterm-256color"},
                         terminal_graphics::symbols, symbol_colours::direct},
        environment_case{"iTerm2 named in the facts only", "xterm-256color",
                         {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, terminal_graphics::iterm2,
                         symbol_colours::direct}),
    [](const testing::TestParamInfo<environment_case>& info) { return case_name(info.param.what); });

} // namespace
