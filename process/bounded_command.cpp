/*
 * Starts a child with its standard output on a pipe, drains the pipe until it closes or time runs
 * out, then collects the exit status. One deadline, set before the pipe is made, covers both the
 * reading and the wait for the exit. Text is returned only after the child has been reaped with
 * status 0; a child that has not exited in time is killed first.
 */
#include "process/bounded_command.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace planeview::process {

namespace {

using clock = std::chrono::steady_clock;

int milliseconds_until(clock::time_point deadline)
{
    // Rounded up, so that 0.3 ms left gives 1 and poll sleeps instead of spinning on a timeout of
    // 0. A passed deadline gives 0, since poll takes a negative timeout as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

std::optional<std::string> run_bounded(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                                       std::size_t most_bytes)
{
    if (arguments.empty())
        return std::nullopt;
    const clock::time_point deadline = clock::now() + limit;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child starts with the default signal actions and nothing held back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end must be closed before the reading starts: while it is open, read
    // never reports the end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }

    std::string text;
    bool ended = false;  // the output ended: the program closed it, most likely by exiting
    for (;;) {
        pollfd watched{out[0], POLLIN, 0};
        const int ready = poll(&watched, 1, milliseconds_until(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char bytes[512];
        const ssize_t got = read(out[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        // Bytes past the limit are still read but dropped, so that the child does not block on a
        // full pipe: with 4000 held, 512 read and a limit of 4096, 96 are kept.
        if (text.size() < most_bytes)
            text.append(bytes, std::min(static_cast<std::size_t>(got), most_bytes - text.size()));
    }
    close(out[0]);

    // The rest of the time for the exit itself; then it is ended.
    int status = 0;
    pid_t reaped = 0;
    // A closed output does not prove an exit, hence the check about every millisecond. After a
    // timeout or read error this loop is skipped and reaped stays 0, which leads to the kill.
    while (ended && (reaped = waitpid(pid, &status, WNOHANG)) == 0 && milliseconds_until(deadline) > 0)
        poll(nullptr, 0, 1);
    if (reaped != pid) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace planeview::process
