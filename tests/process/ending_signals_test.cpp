#include "process/ending_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace planeview::process {
namespace {

// Global because the clean-ups take no arguments; the child sets it before its body runs.
int report_fd = -1;
// Plain write() because it may be called from a signal handler, where stdio and allocation may
// not.
void note_first() { [[maybe_unused]] const ssize_t n = write(report_fd, "1", 1); }
void note_second() { [[maybe_unused]] const ssize_t n = write(report_fd, "2", 1); }

struct outcome {
    std::string cleaned;  // what the clean-ups wrote, in order
    int status = 0;
};

// Runs body in a child whose clean-ups write to a pipe; what they wrote and how the child ended.
template <typename Body> outcome in_child(Body body)
{
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        report_fd = fds[1];
        body();
        // Reached only if the body survives. _exit keeps the child from carrying on with the
        // parent's remaining tests.
        _exit(0);
    }
    // The parent's write end must be closed first, or the read loop would never see the end of the
    // pipe.
    close(fds[1]);
    outcome result;
    char c;
    while (read(fds[0], &c, 1) == 1)
        result.cleaned += c;
    close(fds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

TEST(ending_signal_cleanup, runs_every_guard_then_ends_by_the_signal)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
        const outcome got = in_child([sig] {
            const ending_signal_cleanup first(note_first);
            const ending_signal_cleanup second(note_second);
            raise(sig);
        });
        EXPECT_EQ("21", got.cleaned) << sig;  // the last made cleans first
        ASSERT_TRUE(WIFSIGNALED(got.status)) << sig;
        EXPECT_EQ(sig, WTERMSIG(got.status));
    }
}

template <char mark> void note()
{
    static constexpr char byte = mark;
    [[maybe_unused]] const ssize_t n = write(report_fd, &byte, 1);
}

// Guards beyond any small number all run, newest first, and one released from the middle drops out.
TEST(ending_signal_cleanup, every_one_of_many_guards_runs)
{
    const outcome all = in_child([] {
        std::optional<ending_signal_cleanup> guards[10];
        const cleanup_function notes[] = {note<'0'>, note<'1'>, note<'2'>, note<'3'>, note<'4'>,
                                          note<'5'>, note<'6'>, note<'7'>, note<'8'>, note<'9'>};
        for (std::size_t i = 0; i < std::size(guards); ++i)
            guards[i].emplace(notes[i]);
        guards[4].reset();
        guards[0].reset();
        raise(SIGTERM);
    });
    EXPECT_EQ("98765321", all.cleaned);
    ASSERT_TRUE(WIFSIGNALED(all.status));
    EXPECT_EQ(SIGTERM, WTERMSIG(all.status));
}

// An end that is no signal runs the same clean-ups, newest first, and ends with its status at once:
// no exit handler runs after them.
TEST(ending_signal_cleanup, an_end_after_cleanups_runs_every_guard_then_exits_with_its_status)
{
    const outcome got = in_child([] {
        std::atexit(note<'x'>);
        const ending_signal_cleanup first(note_first);
        const ending_signal_cleanup second(note_second);
        end_after_cleanups(1);
    });
    EXPECT_EQ("21", got.cleaned);
    ASSERT_TRUE(WIFEXITED(got.status));
    EXPECT_EQ(1, WEXITSTATUS(got.status));
}

TEST(ending_signal_cleanup, a_released_guard_no_longer_runs_and_the_last_puts_the_action_back)
{
    const outcome released = in_child([] {
        const ending_signal_cleanup first(note_first);
        { const ending_signal_cleanup second(note_second); }
        raise(SIGTERM);
    });
    EXPECT_EQ("1", released.cleaned);
    const outcome none_left = in_child([] {
        { const ending_signal_cleanup first(note_first); }
        // The only guard is already gone, so the default action must end the child with nothing
        // written.
        raise(SIGTERM);
    });
    EXPECT_EQ("", none_left.cleaned);
    EXPECT_TRUE(WIFSIGNALED(none_left.status) && WTERMSIG(none_left.status) == SIGTERM);
}

TEST(ending_signal_cleanup, a_signal_ignored_from_the_start_stays_ignored)
{
    const outcome got = in_child([] {
        // Must come before the guard is made, which has to find the signal already ignored.
        signal(SIGHUP, SIG_IGN);
        const ending_signal_cleanup first(note_first);
        raise(SIGHUP);
    });
    EXPECT_EQ("", got.cleaned);
    ASSERT_TRUE(WIFEXITED(got.status));
    EXPECT_EQ(0, WEXITSTATUS(got.status));
}

} // namespace
} // namespace planeview::process
