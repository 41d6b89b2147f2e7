/*
 * Forks and executes a program, then polls for its end without blocking, so that a time limit can
 * apply.
 */
#include "tests/faults/child.h"

#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace faults {

pid_t start(const std::vector<std::string>& args, const std::function<void()>& in_child)
{
    const pid_t pid = fork();
    // The parent leaves here, as does a failed fork with -1; only the child goes on.
    if (pid != 0)
        return pid;
    in_child();
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
}

std::optional<ending> wait_for(pid_t pid, double seconds)
{
    int status = 0;
    const bool ended = eventually(
        [&] {
            const pid_t got = waitpid(pid, &status, WNOHANG);
            return got == pid || (got < 0 && errno != EINTR);
        },
        seconds);
    if (!ended) {
        // SIGKILL cannot be caught or ignored, so the blocking wait can follow.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
    }
    ending e;
    if (WIFEXITED(status))
        e.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        e.signal = WTERMSIG(status);
    return e;
}

} // namespace faults
