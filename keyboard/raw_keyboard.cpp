#include "raw_keyboard.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include <termios.h>
#include <unistd.h>

namespace planeview {

namespace {

// The state a signal handler or exit() needs to put the terminal back; file scope because handlers
// take no arguments.
volatile std::sig_atomic_t raw_active = 0;
int raw_fd = -1;
termios saved_settings{};

constexpr int restoring_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(restoring_signals)];

// tcsetattr is async-signal-safe, so this serves the handler too.
void restore_terminal()
{
    if (raw_active) {
        tcsetattr(raw_fd, TCSANOW, &saved_settings);
        raw_active = 0;
    }
}

extern "C" void restore_at_exit() { restore_terminal(); }

// Restores the terminal, puts back whatever handled the signal before, and raises it again; the signal
// is blocked while this runs, so it arrives at the previous action once the handler returns.
extern "C" void restore_and_reraise(int sig)
{
    restore_terminal();
    for (std::size_t i = 0; i < std::size(restoring_signals); ++i)
        if (restoring_signals[i] == sig)
            sigaction(sig, &previous_actions[i], nullptr);
    raise(sig);
}

void install_handlers()
{
    static bool exit_hook = false;
    if (!exit_hook)
        exit_hook = std::atexit(restore_at_exit) == 0;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(restoring_signals); ++i) {
        sigaction(restoring_signals[i], nullptr, &previous_actions[i]);
        // A signal ignored by whoever started us (nohup, trap '') stays ignored.
        if (previous_actions[i].sa_handler != SIG_IGN)
            sigaction(restoring_signals[i], &action, nullptr);
    }
}

void remove_handlers()
{
    for (std::size_t i = 0; i < std::size(restoring_signals); ++i)
        sigaction(restoring_signals[i], &previous_actions[i], nullptr);
}

} // namespace

raw_mode::raw_mode(int fd)
{
    if (raw_active || tcgetattr(fd, &saved_settings) != 0)
        return;
    termios raw = saved_settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_lflag |= ISIG;
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    // Handlers first, so that a signal right after the switch still finds the saved settings.
    raw_fd = fd;
    raw_active = 1;
    install_handlers();
    if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
        raw_active = 0;
        remove_handlers();
        return;
    }
    active_ = true;
}

raw_mode::~raw_mode()
{
    if (!active_)
        return;
    restore_terminal();
    remove_handlers();
}

int read_byte(int fd)
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

int read_raw_key(int fd)
{
    const raw_mode raw(fd);
    return read_byte(fd);
}

} // namespace planeview
