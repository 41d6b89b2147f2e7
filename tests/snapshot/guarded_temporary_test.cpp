// The temporary file of a snapshot and the ending signals: each one removes it and still ends the
// process by itself; an ignored one changes nothing; once released the file is the caller's again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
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

enum class before_signal {
    hold, ignore_first, release_first,
    // With the guards kept for a run: one temporary released first, then
    kept_between,      // none held
    kept_second_held,  // a second one held
    kept_ignored,      // a second one held, the signal ignored from the start
};

// In a child: creates a guarded temporary in directory, does what then says, and raises sig. Returns the
// child's wait status.
int raise_in_child(const std::string& directory, int sig, before_signal then)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGXFSZ would dump one
        const bool ignored = then == before_signal::ignore_first || then == before_signal::kept_ignored;
        signal(sig, ignored ? SIG_IGN : SIG_DFL);
        const std::string pattern = directory + "/.planeview-XXXXXX";
        if (then == before_signal::kept_between || then == before_signal::kept_second_held ||
            then == before_signal::kept_ignored) {
            const temporary_guards_kept kept;
            guarded_temporary first(pattern);
            if (!first.valid())
                _exit(127);
            first.release();
            if (then == before_signal::kept_between) {
                raise(sig);
                _exit(0);
            }
            guarded_temporary second(pattern);
            if (!second.valid())
                _exit(127);
            raise(sig);
            _exit(0);
        }
        guarded_temporary temporary(pattern);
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
                         signal_case{"released", before_signal::release_first, true, 1},
                         // kept for a run: between temporaries the signal still ends the process
                         signal_case{"kept_between", before_signal::kept_between, true, 1},
                         // and the one held then is removed, the one released before stays
                         signal_case{"kept_second_held", before_signal::kept_second_held, true, 1},
                         // and a signal ignored from the start stays ignored
                         signal_case{"kept_ignored_from_the_start", before_signal::kept_ignored, false, 2})),
    [](const auto& info) {
        return std::string(sigabbrev_np(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// The handlers stay from one temporary to the next while kept (the signal's action is not what it was),
// and once the keeper and the temporaries are gone the action from before is back.
TEST(temporary_guards_kept, keeps_the_handlers_between_temporaries_and_puts_the_action_back)
{
    temp_dir dir;
    const auto action_of = [](int sig) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        return now.sa_handler;
    };
    const auto own = [](int) {};
    struct sigaction mine {};
    mine.sa_handler = own;
    struct sigaction before {};
    ASSERT_EQ(0, sigaction(SIGUSR2, &mine, &before));
    std::optional<temporary_guards_kept> kept(std::in_place);
    EXPECT_EQ(mine.sa_handler, action_of(SIGUSR2));  // nothing installed before a temporary
    for (int i = 0; i < 3; ++i) {
        guarded_temporary temporary(dir / ".planeview-XXXXXX");
        ASSERT_TRUE(temporary.valid());
        EXPECT_NE(mine.sa_handler, action_of(SIGUSR2));
        temporary.release();
        EXPECT_NE(mine.sa_handler, action_of(SIGUSR2)) << "removed between temporaries";
    }
    {
        // A temporary that outlives the keeper keeps its handlers until it is released.
        guarded_temporary last(dir / ".planeview-XXXXXX");
        ASSERT_TRUE(last.valid());
        kept.reset();
        EXPECT_NE(mine.sa_handler, action_of(SIGUSR2));
    }
    EXPECT_EQ(mine.sa_handler, action_of(SIGUSR2));
    {
        guarded_temporary alone(dir / ".planeview-XXXXXX");
        ASSERT_TRUE(alone.valid());
        EXPECT_NE(mine.sa_handler, action_of(SIGUSR2));
    }
    EXPECT_EQ(mine.sa_handler, action_of(SIGUSR2));  // a lone temporary installs and removes them
    sigaction(SIGUSR2, &before, nullptr);
}

// The handlers know one name: a second temporary while one is held is refused, creating nothing, and
// the first stays guarded.
TEST(guarded_temporary, a_second_one_at_a_time_is_refused_with_ebusy)
{
    temp_dir dir;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_DFL);
        guarded_temporary first(dir / ".planeview-XXXXXX");
        if (!first.valid())
            _exit(127);
        guarded_temporary second(dir / ".planeview-XXXXXX");
        if (second.valid() || errno != EBUSY)
            _exit(1);
        raise(SIGTERM);
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
    EXPECT_TRUE(sorted_names(dir.path()).empty());
    // Once the first is gone, another may hold a file.
    guarded_temporary first(dir / ".planeview-XXXXXX");
    ASSERT_TRUE(first.valid());
    close(first.fd());
    first.remove();
    guarded_temporary next(dir / ".planeview-XXXXXX");
    ASSERT_TRUE(next.valid());
    close(next.fd());
}

// Going out of scope still held, the file was never published: it goes too. Released, it stays.
TEST(guarded_temporary, one_still_held_at_its_end_is_removed_and_a_released_one_stays)
{
    for (const bool released : {false, true}) {
        temp_dir dir;
        {
            guarded_temporary temporary(dir / ".planeview-XXXXXX");
            ASSERT_TRUE(temporary.valid());
            close(temporary.fd());
            if (released)
                temporary.release();
        }
        EXPECT_EQ(released ? 1u : 0u, sorted_names(dir.path()).size()) << (released ? "released" : "held");
    }
}

TEST(guarded_temporary, a_pattern_that_cannot_be_created_says_why)
{
    temp_dir dir;
    guarded_temporary temporary(dir / "missing/.planeview-XXXXXX");
    EXPECT_FALSE(temporary.valid());
    EXPECT_EQ(ENOENT, errno);
}

} // namespace
} // namespace planeview
