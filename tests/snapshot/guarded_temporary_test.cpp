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

class ending_signal : public testing::TestWithParam<int> {};

TEST_P(ending_signal, removes_the_temporary_and_ends_the_process_by_the_signal)
{
    const int sig = GetParam();
    temp_dir dir;
    const int status = raise_in_child(dir.path(), sig, before_signal::hold);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(sig, WTERMSIG(status));
    EXPECT_EQ(std::vector<std::string>{}, sorted_names(dir.path()));
}

TEST_P(ending_signal, ignored_from_the_start_stays_ignored_and_keeps_the_file)
{
    const int sig = GetParam();
    temp_dir dir;
    const int status = raise_in_child(dir.path(), sig, before_signal::ignore_first);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(1u, sorted_names(dir.path()).size());
}

TEST_P(ending_signal, after_release_leaves_the_file_to_its_owner)
{
    const int sig = GetParam();
    temp_dir dir;
    const int status = raise_in_child(dir.path(), sig, before_signal::release_first);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(sig, WTERMSIG(status));
    EXPECT_EQ(1u, sorted_names(dir.path()).size());
}

INSTANTIATE_TEST_SUITE_P(snapshot, ending_signal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(guarded_temporary, a_pattern_that_cannot_be_created_says_why)
{
    temp_dir dir;
    guarded_temporary temporary(dir / "missing/.planeview-XXXXXX");
    EXPECT_FALSE(temporary.valid());
    EXPECT_EQ(ENOENT, errno);
}

} // namespace
} // namespace planeview
