#include "terminal_display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "raw_keyboard.h"
#include "terminal_picture.h"

extern char** environ;

namespace planeview {

namespace {

constexpr char clear_screen[] = "\033[H\033[2J";
constexpr char kitty_delete_images[] = "\033_Ga=d\033\\";

// SIGWINCH reaches the key wait through a pipe, so a resize is never lost between checks.
int resize_pipe[2] = {-1, -1};
struct sigaction previous_winch {};

extern "C" void note_resize(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(resize_pipe[1], &byte, 1);
    errno = saved;
}

bool watch_resizes()
{
    if (pipe(resize_pipe) != 0)
        return false;
    for (int fd : resize_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = note_resize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGWINCH, &action, &previous_winch) == 0;
}

void unwatch_resizes()
{
    sigaction(SIGWINCH, &previous_winch, nullptr);
    for (int& fd : resize_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

// Empties the pipe; whether a resize was noted.
bool take_resizes()
{
    bool resized = false;
    char bytes[64];
    while (read(resize_pipe[0], bytes, sizeof bytes) > 0)
        resized = true;
    return resized;
}

// Writes all of text to standard output with the ending signals held back, so that an interrupt never
// leaves the terminal inside an unfinished escape sequence.
void write_whole(const std::string& text)
{
    std::fflush(stdout);
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the screen is gone; nothing useful to report
        done += static_cast<std::size_t>(n);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::vector<std::string> current_environment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// The outer terminal and the passthrough setting of the tmux this runs in; nothing when tmux does not
// answer.
std::optional<tmux_facts> ask_tmux()
{
    // NOLINTNEXTLINE(cert-env33-c): a fixed command line, with nothing from outside in it
    FILE* answer = popen("tmux display-message -p '#{client_termname}|#{allow-passthrough}' 2>/dev/null", "r");
    if (!answer)
        return std::nullopt;
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, answer) != nullptr;
    if (pclose(answer) != 0 || !got)
        return std::nullopt;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        return std::nullopt;
    tmux_facts facts;
    facts.client_term = text.substr(0, bar);
    const std::string passthrough = text.substr(bar + 1);
    facts.passthrough = !passthrough.empty() && passthrough != "0" && passthrough != "off";
    return facts;
}

} // namespace

std::unique_ptr<terminal_display> terminal_display::open(palette colours, std::string& error)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    const std::vector<std::string> environment = current_environment();
    std::optional<tmux_facts> tmux;
    if (environment_value(environment, "TMUX"))
        tmux = ask_tmux();
    return std::make_unique<terminal_display>(colours, choose_terminal(environment, tmux), tty);
}

terminal_display::terminal_display(palette colours, const terminal_choice& choice, int tty)
    : colours_(colours), choice_(choice), tty_(tty)
{
    watch_resizes();
}

terminal_display::~terminal_display()
{
    unwatch_resizes();
    close(tty_);
}

terminal_size terminal_display::measure() const
{
    terminal_size size;
    winsize ws {};
    if (ioctl(tty_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
        size.cell_width = ws.ws_xpixel / ws.ws_col;
        size.cell_height = ws.ws_ypixel / ws.ws_row;
    }
    return size;
}

void terminal_display::prepare_screen()
{
    if (choice_.colours != symbol_colours::none)  // a dumb terminal has no codes to clear with
        write_whole(clear_screen);
}

void terminal_display::show(const frame& picture, const std::string&)
{
    shown_ = std::make_unique<frame>(picture);
    draw();
}

void terminal_display::draw()
{
    const terminal_size size = measure();
    std::string out;
    if (choice_.colours != symbol_colours::none)
        out = clear_screen;
    if (choice_.graphics == terminal_graphics::kitty)
        out += kitty_delete_images;
    out += terminal_image(*shown_, colours_, choice_, layout_picture(choice_.graphics, size));
    out += "\n";
    if (choice_.tmux_wrap) {
        std::optional<std::string> wrapped = wrap_for_tmux(out);
        if (!wrapped) {
            // Too big to pass through tmux: symbols, which tmux shows itself.
            terminal_choice symbols = choice_;
            symbols.graphics = terminal_graphics::symbols;
            wrapped = clear_screen +
                      terminal_image(*shown_, colours_, symbols, layout_picture(symbols.graphics, size)) + "\n";
        }
        out = std::move(*wrapped);
    }
    write_whole(out);
}

int terminal_display::read_key()
{
    const raw_mode raw(tty_);
    for (;;) {
        pollfd watched[2] = {{tty_, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
        if (poll(watched, resize_pipe[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return carriage_return;
        }
        if ((watched[1].revents & POLLIN) && take_resizes() && shown_)
            draw();
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const int key = read_byte(tty_);
            return key < 0 ? carriage_return : key;
        }
    }
}

} // namespace planeview
