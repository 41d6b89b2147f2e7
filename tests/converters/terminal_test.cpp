// The converters' messages when file2 is a terminal: a terminal holds no picture to spoil, and its text
// is the user's only word of a failure, so the messages go where they go for any other file2.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "tests/converters/converter_programs.h"

namespace {

using namespace converter_tests;

// A pseudo-terminal in raw mode, so that what a program writes to it arrives as it was written.
class terminal {
public:
    terminal()
    {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        char name[256] = {};
        if (ttyname_r(slave_, name, sizeof name) == 0)
            path_ = name;
    }
    ~terminal()
    {
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
    }
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;

    const std::string& path() const { return path_; }

    // All that the terminal has shown: a mark is written after the program's text and read up to.
    std::string shown() const
    {
        const std::string mark = "\x01end of test\x01";
        if (write(slave_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
            return "(mark not written)";
        std::string got;
        while (got.size() < mark.size() || got.compare(got.size() - mark.size(), mark.size(), mark) != 0) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return got + "(timed out)";
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return got + "(read failed)";
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got.substr(0, got.size() - mark.size());
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

struct terminal_case {
    const char* name;
    std::string program;
    std::string arguments;  // {T}: the terminal, {D}: a directory, {E}: a file taking standard error
    std::string shown;      // what the terminal shows
    std::string out;        // standard output, where it is not the terminal
    std::string err;        // the file {E}
};

void PrintTo(const terminal_case& c, std::ostream* os) { *os << c.name; }

std::string filled_in(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

class output_is_a_terminal : public testing::TestWithParam<terminal_case> {};

TEST_P(output_is_a_terminal, messages_go_where_they_go_for_any_file2)
{
    const terminal_case& c = GetParam();
    const terminal tty;
    ASSERT_FALSE(tty.path().empty()) << "no pseudo-terminal";
    temp_dir dir;
    const auto fill = [&](const std::string& text) {
        return filled_in(filled_in(filled_in(text, "{T}", tty.path()), "{D}", dir.path()), "{E}", dir / "err");
    };
    const auto r = run_program({"/bin/bash", "-c", "'" + c.program + "' " + fill(c.arguments)});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(fill(c.shown), tty.shown());
    EXPECT_EQ(fill(c.out), r.out);
    EXPECT_EQ(fill(c.err), c.err.empty() ? "" : read_file(dir / "err"));
}

INSTANTIATE_TEST_SUITE_P(
    converters, output_is_a_terminal,
    testing::Values(
        // Both streams the terminal that file2 is: the fixed text and the detail line, in order.
        terminal_case{"strip_both_streams", strip_program, "{D}/missing.vis /dev/stdout >{T} 2>&1",
                      "Cant Open Input File\n\nstrip: {D}/missing.vis: No such file or directory\n", "", ""},
        terminal_case{"rawtovis_both_streams_fd_1", rawtovis_program, "{D} /dev/fd/1 >{T} 2>&1",
                      "Cant Open Input File\n\nrawtovis: {D}: Is a directory\n", "", ""},
        terminal_case{"strip_both_streams_by_path", strip_program, "{D}/missing.vis {T} >{T} 2>&1",
                      "Cant Open Input File\n\nstrip: {D}/missing.vis: No such file or directory\n", "", ""},
        // Standard output the terminal, standard error a file: each line on its usual stream.
        terminal_case{"strip_output_terminal", strip_program, "{D}/missing.vis /dev/stdout >{T} 2>{E}",
                      "Cant Open Input File\n\n", "", "strip: {D}/missing.vis: No such file or directory\n"},
        // Standard error the terminal and file2, standard output a pipe: as usual too.
        terminal_case{"rawtovis_error_terminal", rawtovis_program, "{D}/missing.raw /dev/stderr 2>{T}",
                      "rawtovis: {D}/missing.raw: No such file or directory\n", "Cant Open Input File\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
