// An X server that takes the connection and never answers, or sends part of its reply and stops, named
// by DISPLAY, and a Wayland compositor that never answers, named by WAYLAND_DISPLAY: auto falls back to
// the next display without a hang, and a window asked for by name fails with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tests/faults/child.h"
#include "tests/faults/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/silent_server.h"
#include "tests/support/skip.h"
#include "tests/support/stalling_server.h"

namespace faults {
namespace {

// In the child: keys from /dev/null, standard output and error into the files out and err; ends the
// child with 127 when it cannot.
void redirect_or_exit(const std::string& out, const std::string& err)
{
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
        _exit(127);
}

using testing_support::read_file;
using testing_support::silent_server;
using testing_support::stalling_server;
using testing_support::temp_dir;

// The probe gives up after a second and the rest of a run takes a fraction of one (1.02 s in all, on an
// idle machine); the margin is for a loaded one. Without the probe the run waits for ever.
constexpr double time_allowed = 4.0;

// The run started as pid, its messages in dir's stdout and stderr, ends within the time allowed: with
// --display=auto by showing the picture with no screen (its snapshot saved), with window by the
// window's failure, its message window_message where the build has a window.
void expect_given_up(pid_t pid, const std::string& display, const temp_dir& dir, const char* server,
                     const std::string& window_message)
{
    const std::optional<ending> end = wait_for(pid, time_allowed);
    ASSERT_TRUE(end) << "planeview still waited on the " << server << " server after " << time_allowed << " s";
    EXPECT_EQ("", read_file(dir / "stdout"));
    if (display == "auto") {
        EXPECT_EQ(0, end->status);
        EXPECT_EQ("", read_file(dir / "stderr"));
        EXPECT_TRUE(std::filesystem::exists(dir / "shots/pic.png")) << "the picture was not shown without a screen";
        return;
    }
    EXPECT_EQ(1, end->status);
#ifdef PLANEVIEW_HAVE_WINDOW
    EXPECT_EQ(window_message, read_file(dir / "stderr"));
#else
    static_cast<void>(window_message);
#endif
}

// Starts planeview on a picture written into dir, with --display=display and its snapshots into
// dir/shots. Keys come from /dev/null (its end is the space bar) and messages go into files: no
// terminal, so auto's last resort is none. DISPLAY and WAYLAND_DISPLAY are unset, then environment set.
pid_t start_without_terminal(const std::string& display, const temp_dir& dir,
                             const std::vector<std::pair<std::string, std::string>>& environment)
{
    write_picture(dir / "pic.raw");
    const std::string out = dir / "stdout";
    const std::string err = dir / "stderr";
    return start({planeview_program, "--display=" + display, "--save=" + dir / "shots", dir / "pic.raw"}, [&] {
        redirect_or_exit(out, err);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
    });
}

struct silent_case {
    const char* name;
    silent_server::kind kind;
    const char* display;  // --display=
};

void PrintTo(const silent_case& c, std::ostream* os) { *os << c.name; }

class silent_x_server : public testing::TestWithParam<silent_case> {};

TEST_P(silent_x_server, is_given_up_within_the_time_allowed)
{
    const silent_case& c = GetParam();
    const silent_server server(c.kind);
    if (server.display().empty())
        PLANEVIEW_SKIP("no silent server of this kind can listen here");
    temp_dir dir;
    const pid_t pid = start_without_terminal(c.display, dir, {{"DISPLAY", server.display()}});
    expect_given_up(pid, c.display, dir, "silent",
                    "planeview: cannot open a window: the X server of DISPLAY=" + server.display() + " does not answer\n");
}

INSTANTIATE_TEST_SUITE_P(
    planeview, silent_x_server,
    testing::Values(silent_case{"tcp_auto", silent_server::kind::tcp, "auto"},
                    silent_case{"tcp_window", silent_server::kind::tcp, "window"},
                    silent_case{"abstract_socket_auto", silent_server::kind::abstract, "auto"},
                    silent_case{"socket_file_auto", silent_server::kind::file, "auto"},
                    silent_case{"socket_file_window", silent_server::kind::file, "window"}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's end of the run: stalling_server, one for each case, on a socket file.
enum class stall { x_partial_reply, wayland_silent };

struct stall_case {
    const char* name;
    stall kind;
    const char* display;  // --display=
};

void PrintTo(const stall_case& c, std::ostream* os) { *os << c.name; }

class stalled_server : public testing::TestWithParam<stall_case> {};

TEST_P(stalled_server, is_given_up_within_the_time_allowed)
{
    const stall_case& c = GetParam();
    // X: a successful setup reply's first 8 bytes, saying 64 more follow, which never come. A display
    // number far above real servers' and silent_server's.
    const char x_header[] = {1, 0, 11, 0, 0, 0, 16, 0};
    std::optional<stalling_server> server;
    std::string display;
    if (c.kind == stall::x_partial_reply) {
        for (int number = 900; number < 930 && display.empty(); ++number) {
            server.emplace(std::string(x_header, sizeof x_header), "/tmp/.X11-unix/X" + std::to_string(number));
            if (!server->path().empty())
                display = ":" + std::to_string(number);
        }
    } else {
        server.emplace("");
        display = "wayland-stalled";
        if (!server->path().empty() &&
            std::rename(server->path().c_str(), (server->directory() + "/" + display).c_str()) != 0)
            display.clear();
    }
    if (display.empty())
        PLANEVIEW_SKIP("no socket file can listen here");
    temp_dir dir;
    const pid_t pid =
        c.kind == stall::x_partial_reply
            ? start_without_terminal(c.display, dir, {{"DISPLAY", display}})
            : start_without_terminal(c.display, dir,
                                     {{"XDG_RUNTIME_DIR", server->directory()}, {"WAYLAND_DISPLAY", display}});
    expect_given_up(pid, c.display, dir, "stalled",
                    c.kind == stall::x_partial_reply
                        ? "planeview: cannot open a window: the X server of DISPLAY=" + display + " does not answer\n"
                        : "planeview: cannot open a window: the Wayland compositor of WAYLAND_DISPLAY=" + display +
                              " does not answer\n");
}

INSTANTIATE_TEST_SUITE_P(
    planeview, stalled_server,
    testing::Values(stall_case{"x_partial_reply_auto", stall::x_partial_reply, "auto"},
                    stall_case{"x_partial_reply_window", stall::x_partial_reply, "window"},
                    stall_case{"wayland_silent_auto", stall::wayland_silent, "auto"},
                    stall_case{"wayland_silent_window", stall::wayland_silent, "window"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace faults
