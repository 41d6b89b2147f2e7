// A pseudo-terminal that a program runs in, played by the test: what the program writes is collected,
// the start-up query answered as a chosen terminal does, keys typed, and what is left for the next
// reader of the terminal read back.
#pragma once

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/faults/child.h"

namespace faults {

using clock = std::chrono::steady_clock;

// What xterm -ti vt340 answers to the device attributes: a VT340 with sixels (4).
inline constexpr char xterm_attributes[] = "\033[?63;1;2;4;6;9;15;16;22;28c";

inline bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal that the program runs in as its controlling terminal, played by the test: what the
// program writes is collected, the device attributes query answered as xterm does.
class played_terminal {
public:
    struct result {
        ending end;
        rusage usage{};
    };

    // width and height: the text area's pixels as the terminal reports them with its size; 0: not said.
    played_terminal(unsigned short columns, unsigned short rows, unsigned short width = 0, unsigned short height = 0)
    {
        winsize ws{};
        ws.ws_col = columns;
        ws.ws_row = rows;
        ws.ws_xpixel = width;
        ws.ws_ypixel = height;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            master_ = slave_ = -1;
        if (slave_ >= 0)
            tcgetattr(slave_, &before_);
    }
    ~played_terminal()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {master_, slave_})
            if (fd >= 0)
                close(fd);
    }
    played_terminal(const played_terminal&) = delete;
    played_terminal& operator=(const played_terminal&) = delete;

    bool ready() const { return master_ >= 0; }
    pid_t pid() const { return pid_; }

    // Starts args in a session of its own with the terminal as its controlling one and as its standard
    // streams; in_child then changes what it likes (standard output, limits, environment).
    void start(const std::vector<std::string>& args, const std::function<void()>& in_child = {})
    {
        pid_ = faults::start(args, [&] {
            if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) != 0)
                _exit(127);
            if (dup2(slave_, 0) < 0 || dup2(slave_, 1) < 0 || dup2(slave_, 2) < 0)
                _exit(127);
            close(master_);
            setenv("TERM", "xterm", 1);
            unsetenv("TMUX");
            for (int sig = 1; sig < NSIG; ++sig)
                signal(sig, SIG_DFL);
            if (in_child)
                in_child();
        });
    }

    // Reads what the program writes, answering the query (with answer), until until() is true or
    // seconds pass.
    bool pump(const std::function<bool()>& until, double seconds)
    {
        const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
        while (!until()) {
            if (clock::now() > deadline)
                return false;
            pollfd watched{master_, POLLIN, 0};
            if (poll(&watched, 1, 10) > 0 && (watched.revents & POLLIN)) {
                char bytes[65536];
                const ssize_t got = read(master_, bytes, sizeof bytes);
                if (got > 0)
                    output.append(bytes, static_cast<std::size_t>(got));
            }
            if (!asked && output.find("\033[c") != std::string::npos) {
                asked = clock::now();
                type(answer);
            }
        }
        return true;
    }

    // A new size, as a terminal window resized: the program gets SIGWINCH.
    bool resize(unsigned short columns, unsigned short rows)
    {
        winsize ws{};
        ws.ws_col = columns;
        ws.ws_row = rows;
        return ioctl(master_, TIOCSWINSZ, &ws) == 0;
    }

    void type(const std::string& keys) { [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size()); }

    // Pumps until the program ends, up to seconds; nothing when it went on (it is then killed).
    std::optional<result> finish(double seconds)
    {
        result r;
        int status = 0;
        const bool ended = pump(
            [&] {
                const pid_t got = wait4(pid_, &status, WNOHANG, &r.usage);
                return got == pid_ || (got < 0 && errno != EINTR);
            },
            seconds);
        if (!ended)
            return std::nullopt;
        pid_ = -1;
        if (WIFEXITED(status))
            r.end.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            r.end.signal = WTERMSIG(status);
        return r;
    }

    bool settings_restored() const
    {
        termios after{};
        return tcgetattr(slave_, &after) == 0 && same_settings(before_, after);
    }

    bool raw_now() const
    {
        termios now{};
        return tcgetattr(slave_, &now) == 0 && !(now.c_lflag & ICANON);
    }

    // What the next reader of the terminal (a shell) would read: in canonical mode a line not yet ended
    // is not readable, so the input is read in noncanonical mode, then the settings go back.
    std::string unread_input() const
    {
        termios settings{};
        if (tcgetattr(slave_, &settings) != 0)
            return {};
        termios noncanonical = settings;
        noncanonical.c_lflag &= static_cast<tcflag_t>(~ICANON);
        noncanonical.c_cc[VMIN] = 0;
        noncanonical.c_cc[VTIME] = 0;
        tcsetattr(slave_, TCSANOW, &noncanonical);
        std::string bytes;
        char chunk[256];
        for (ssize_t got; (got = read(slave_, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        tcsetattr(slave_, TCSANOW, &settings);
        return bytes;
    }

    // What the next reader of the terminal would read of what was typed so far: a marker typed last
    // is awaited, up to seconds (the bytes typed before it have arrived with it), and left out.
    // Nothing when the marker did not come.
    std::optional<std::string> input_left_unread(double seconds)
    {
        const std::string marker = "~end~";
        type(marker);
        std::string bytes;
        const bool arrived = eventually(
            [&] {
                bytes += unread_input();
                return bytes.ends_with(marker);
            },
            seconds);
        if (!arrived)
            return std::nullopt;
        return bytes.substr(0, bytes.size() - marker.size());
    }

    // Bytes the program wrote to the terminal so far.
    std::string output;
    // What the terminal answers to the query, at once; empty: nothing.
    std::string answer = xterm_attributes;
    // When the query was seen.
    std::optional<clock::time_point> asked;

private:
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    termios before_{};
};

// Printable for a failure message.
inline std::string shown(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes)
        text += c == '\033' ? std::string("\\e") : std::string(1, c);
    return text;
}

} // namespace faults
