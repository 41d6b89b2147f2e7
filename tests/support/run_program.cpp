/*
 * Runs a child with fork and execv, its standard input from a file and its two outputs on pipes,
 * and gathers both outputs before it waits for the exit. That order matters: the parent closes its
 * own write ends first, or the pipes would never reach their end, and drains before waitpid, or a
 * child facing a full pipe could not exit. Failures in the parent throw, while a child that cannot
 * be set up or started exits with 127. The remaining helpers handle whole files, directory
 * listings and a temporary directory that lives as long as its object.
 */
#include "tests/support/run_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Drains both pipes together, so that a child filling one of them never blocks.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    char buf[65536];
    while (open_count > 0) {
        // There is no time limit: the loop ends once every process holding a write end has closed
        // it, the child's own children included.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writers are gone may report POLLHUP without POLLIN, and the read that
            // returns 0 is what closes it here.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll passes over entries with a negative descriptor, so a finished pipe does not
                // wake the loop again.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

} // namespace

program_result run_program(const std::vector<std::string>& args, const std::string& stdin_path,
                           const std::string& cwd)
{
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open(stdin_path.c_str(), O_RDONLY);
        // _exit leaves the stdio buffers copied from the parent unwritten and its exit handlers
        // unrun, which exit would not.
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out_pipe[1], 1) < 0 || ::dup2(err_pipe[1], 2) < 0)
            ::_exit(127);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        // stdin_path is opened before this, so a relative one counts from the parent's directory,
        // while a relative args[0] is looked up from cwd.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    program_result result;
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check brings a failed write to light; the stream's destructor would drop
    // the error.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> sorted_names(const std::string& directory)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(directory))
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
    // directory_iterator gives names in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

temp_dir::temp_dir()
{
    // mkdtemp writes the chosen name over the six X, so it needs a string of its own to change.
    std::string pattern = (std::filesystem::temp_directory_path() / "planeview-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_dir::~temp_dir()
{
    // The overload with an error code reports a failed removal instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testing_support
