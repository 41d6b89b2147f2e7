// The temporary file of a snapshot and the ending signals: each one removes it and still ends the
// process by itself; an ignored one changes nothing; once released the file is the caller's again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "snapshot/guarded_temporary.h"
#include "tests/support/run_program.h"

namespace planeview {
namespace {

using testing_support::sorted_names;
using testing_support::temp_dir;

enum class before_signal { hold, ignore_first, release_first };

// In a child: creates a guarded temporary in directory, does what then says, and raises sig. Returns the
// child's wait status.
int raise_in_child(const std::string& directory, int sig, before_signal then)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGXFSZ would dump one
        signal(sig, then == before_signal::ignore_first ? SIG_IGN : SIG_DFL);
        guarded_temporary temporary(directory + "/.planeview-XXXXXX");
        if (!temporary.valid())
            _exit(127);
        if (then == before_signal::release_first)
            temporary.release();
        raise(sig);
        _exit(0);  // reached only when the signal does not end the process
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Each mode before the signal: what the process ends by, and how many files the directory keeps.
struct signal_case {
    const char* name;
    before_signal mode;
    bool ends_by_the_signal;
    std::size_t files_left;
};

class ending_signal : public testing::TestWithParam<std::tuple<int, signal_case>> {};

TEST_P(ending_signal, removes_the_held_temporary_and_nothing_else)
{
    const auto& [sig, c] = GetParam();
    temp_dir dir;
    const int status = raise_in_child(dir.path(), sig, c.mode);
    if (c.ends_by_the_signal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(sig, WTERMSIG(status));
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
    EXPECT_EQ(c.files_left, sorted_names(dir.path()).size());
}

INSTANTIATE_TEST_SUITE_P(
    snapshot, ending_signal,
    testing::Combine(testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ),
                     testing::Values(
                         // held: removed, and the process ends by the signal
                         signal_case{"held", before_signal::hold, true, 0},
                         // ignored from the start: stays ignored, and the file stays
                         signal_case{"ignored_from_the_start", before_signal::ignore_first, false, 1},
                         // released: the file is its owner's
                         signal_case{"released", before_signal::release_first, true, 1})),
    [](const auto& info) {
        return std::string(sigabbrev_np(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

TEST(guarded_temporary, a_pattern_that_cannot_be_created_says_why)
{
    temp_dir dir;
    guarded_temporary temporary(dir / "missing/.planeview-XXXXXX");
    EXPECT_FALSE(temporary.valid());
    EXPECT_EQ(ENOENT, errno);
}

} // namespace
} // namespace planeview
