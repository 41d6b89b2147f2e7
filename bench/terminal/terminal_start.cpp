// Times a program from its start to the last byte it writes before it waits for a key, on a
// pseudo-terminal whose master side plays the terminal: it answers the device attributes query as a
// chosen terminal does (or stays silent) and reads everything at once, as a local terminal would.
//   terminal_start ANSWER RUNS COMMAND [ARGUMENT...]
// ANSWER: sixels (xterm -ti vt340), kitty, plain (xterm), none. The terminal is 120 x 40 cells of
// 6 x 13 pixels; TERM comes from the environment. Prints the best and the median run in milliseconds
// and the bytes written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

// The output is quiet for this long once the program waits for a key.
constexpr int quiet_ms = 300;

std::string answer_for(const std::string& kind)
{
    if (kind == "sixels")
        return "\033[?63;1;2;4;6;9;15;16;22;28c";
    if (kind == "kitty")
        return "\033_Gi=31;OK\033\\\033[?62;c";
    if (kind == "plain")
        return "\033[?64;1;2;6;9;15;16;17;18;21;22;28c";
    return "";
}

struct run_result {
    double milliseconds = 0;
    std::size_t bytes = 0;
};

run_result run_once(char** command, const std::string& answer)
{
    // 120 x 40 cells of 6 x 13 pixels, as xterm with its fixed font.
    winsize size{40, 120, 720, 520};
    int master = -1;
    const auto start = clock_type::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child == 0) {
        unsetenv("TMUX");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execvp(command[0], command);
        _exit(127);
    }
    std::string seen;
    bool answered = false;
    auto last = start;
    run_result result;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, quiet_ms) <= 0)
            break;
        char buffer[65536];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        last = clock_type::now();
        result.bytes += static_cast<std::size_t>(n);
        if (!answered) {
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find("\033[c") != std::string::npos) {
                answered = true;
                if (!answer.empty() && write(master, answer.data(), answer.size()) < 0)
                    break;
            }
        }
    }
    result.milliseconds = std::chrono::duration<double, std::milli>(last - start).count();
    [[maybe_unused]] const ssize_t w = write(master, "\r", 1);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: terminal_start sixels|kitty|plain|none RUNS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const int runs = static_cast<int>(std::clamp(std::strtol(argv[2], nullptr, 10), 1L, 100000L));
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const run_result r = run_once(argv + 3, answer_for(argv[1]));
        times.push_back(r.milliseconds);
        bytes = r.bytes;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f %.1f %zu\n", times.front(), times[times.size() / 2], bytes);
    return 0;
}
