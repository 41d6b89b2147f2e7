#include "keyboard/raw_mode.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include "process/ending_signals.h"
#include "process/signals_blocked.h"
#include "process/write_all.h"

namespace planeview {

namespace {

// The state that signal handlers and exit() need to put the terminal back; file scope because handlers
// take no arguments. Handlers only read it, or change it while every handled signal is held.
volatile std::sig_atomic_t raw_active = 0;
int raw_fd = -1;
termios saved_settings{};
// The farewell's copy, replaced whole while the signals are held; never freed at exit, since a handler
// may still write it then.
char* farewell = nullptr;
std::size_t farewell_length = 0;
int wake_pipe[2] = {-1, -1};
// The deadline of an answer from the terminal still to come, in nanoseconds of the monotonic clock;
// 0 when none is awaited.
volatile std::int64_t answer_deadline = 0;

// The signals that end the program restore the terminal before they take their course.
std::optional<process::ending_signal_cleanup> ending_guard;
struct sigaction previous_stop {}, previous_winch {};
bool resizes_watched = false;

termios raw_settings_of(const termios& cooked)
{
    termios raw = cooked;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_lflag |= ISIG;
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Every write here is async-signal-safe: handlers call these.
void note_wake()
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
    errno = saved;
}

std::int64_t monotonic_now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Reads and drops what the terminal sends until an awaited answer has ended (the device attributes,
// CSI ? ... c, which a terminal sends last) or its deadline has passed: left in the input, the answer
// would reach whoever reads the terminal next, a shell as typed text. Past the deadline, what has
// arrived already is still read: an answer that came in time and waited unread goes too.
void drain_answer()
{
    const std::int64_t deadline = answer_deadline;
    answer_deadline = 0;
    if (deadline == 0)
        return;
    enum { plain, escaped, bracket, attributes } state = plain;
    for (;;) {
        const std::int64_t left = std::max<std::int64_t>(0, deadline - monotonic_now());
        pollfd watched{raw_fd, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>((left + 999'999) / 1'000'000));
        if (ready < 0 && errno == EINTR)
            continue;
        char bytes[256];
        const ssize_t got = ready > 0 ? read(raw_fd, bytes, sizeof bytes) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i) {
            const char b = bytes[i];
            if (b == '\033')
                state = escaped;
            else if (state == escaped)
                state = b == '[' ? bracket : plain;
            else if (state == bracket)
                state = b == '?' ? attributes : plain;
            else if (state == attributes && b == 'c')
                return;
            else if (state == attributes && !((b >= '0' && b <= '9') || b == ';'))
                state = plain;
        }
    }
}

// Drops an awaited answer, writes the farewell and restores the settings; TCSANOW, so that typed keys
// stay for whoever reads next.
// SIGTTOU is held meanwhile: when another process of the job stopped first, the shell may have taken
// the terminal back already, and the settings must still come back rather than this process stop.
void leave_raw()
{
    if (!raw_active)
        return;
    {
        const process::signals_blocked held(process::signal_set_of(SIGTTOU));
        drain_answer();
        process::write_all(raw_fd, farewell, farewell_length);  // a terminal that is gone needs no cleaning
        tcsetattr(raw_fd, TCSANOW, &saved_settings);
    }
    raw_active = 0;
}

// Takes the settings as they are now (the shell may have changed them during a stop) and goes raw.
bool enter_raw()
{
    if (tcgetattr(raw_fd, &saved_settings) != 0)
        return false;
    raw_active = 1;  // first, so that a signal during the switch restores
    const termios raw = raw_settings_of(saved_settings);
    if (tcsetattr(raw_fd, TCSANOW, &raw) != 0) {
        raw_active = 0;
        return false;
    }
    return true;
}

extern "C" void restore_at_exit() { leave_raw(); }

extern "C" void stop_and_resume(int);

struct sigaction handler_action(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return action;
}

// Ctrl-Z: leaves raw mode and stops with the default action; once continued, goes raw again and wakes
// the key wait so that the screen is drawn anew.
extern "C" void stop_and_resume(int)
{
    const int saved = errno;
    leave_raw();
    struct sigaction stop = handler_action(SIG_DFL);
    sigaction(SIGTSTP, &stop, nullptr);
    // By hand, not with process::signals_blocked: the handler runs with its own signal blocked and must
    // let it through for the stop, then block it again before it is installed once more.
    const sigset_t just_stop = process::signal_set_of(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &just_stop, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    // cppcheck-suppress unreachableCode ; raise() returns once the program is continued
    pthread_sigmask(SIG_BLOCK, &just_stop, nullptr);
    struct sigaction again = handler_action(stop_and_resume);
    sigaction(SIGTSTP, &again, nullptr);
    if (enter_raw())
        note_wake();
    errno = saved;
}

extern "C" void note_resize(int) { note_wake(); }

// The handled signals, for holding them while the shared state changes.
sigset_t handled_signals()
{
    sigset_t set = process::ending_signal_set();
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGWINCH);
    return set;
}

// Installs handler for sig unless whoever started us ignores it (nohup, trap ''): that stays ignored.
void take_signal(int sig, void (*handler)(int), struct sigaction& previous)
{
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action = handler_action(handler);
    sigaction(sig, &action, nullptr);
}

void install_handlers(bool watch_resizes)
{
    static bool exit_hook = false;
    if (!exit_hook)
        exit_hook = std::atexit(restore_at_exit) == 0;
    ending_guard.emplace(leave_raw);
    take_signal(SIGTSTP, stop_and_resume, previous_stop);
    resizes_watched = watch_resizes;
    if (watch_resizes)
        take_signal(SIGWINCH, note_resize, previous_winch);
}

void remove_handlers()
{
    ending_guard.reset();
    sigaction(SIGTSTP, &previous_stop, nullptr);
    if (resizes_watched)
        sigaction(SIGWINCH, &previous_winch, nullptr);
    resizes_watched = false;
}

bool open_wake_pipe()
{
    if (wake_pipe[0] >= 0)
        return true;
    if (pipe(wake_pipe) != 0)
        return false;
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

} // namespace

raw_mode::raw_mode(int fd, bool watch_resizes)
{
    termios probe{};
    if (raw_active || tcgetattr(fd, &probe) != 0 || !open_wake_pipe())
        return;
    const process::signals_blocked held(handled_signals());
    raw_fd = fd;
    farewell_length = 0;
    take_wakes();
    install_handlers(watch_resizes);
    active_ = enter_raw();
    if (!active_)
        remove_handlers();
}

raw_mode::~raw_mode()
{
    if (!active_)
        return;
    const process::signals_blocked held(handled_signals());
    leave_raw();
    farewell_length = 0;
    remove_handlers();
}

int raw_mode::wake_fd() const { return active_ ? wake_pipe[0] : -1; }

bool raw_mode::take_wakes() const
{
    bool woken = false;
    char bytes[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0)
        woken = true;
    return woken;
}

void raw_mode::set_farewell(std::string_view bytes)
{
    char* copy = new char[std::max<std::size_t>(bytes.size(), 1)];
    std::copy(bytes.begin(), bytes.end(), copy);
    char* replaced = nullptr;
    {
        const process::signals_blocked held(handled_signals());
        replaced = std::exchange(farewell, copy);
        farewell_length = bytes.size();
    }
    delete[] replaced;
}

void raw_mode::expect_answer(std::chrono::steady_clock::time_point deadline)
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    const process::signals_blocked held(handled_signals());
    answer_deadline = std::max<std::int64_t>(1, nanoseconds.count());
}

void raw_mode::answer_read() { answer_deadline = 0; }

} // namespace planeview
