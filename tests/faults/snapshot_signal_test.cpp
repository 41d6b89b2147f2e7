// A signal while planeview writes a snapshot: the file size limit reached with SIGXFSZ at its default
// ends the program in the middle of the temporary file's write, which must not stay behind; nor may
// it after any other signal that ends the program, sent the moment the temporary file appears, shown
// one by one or in a batch; nor may a thumbnail's temporary.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/faults/child.h"
#include "tests/faults/fixtures.h"
#include "tests/support/run_program.h"

namespace faults {
namespace {

using testing_support::read_file;
using testing_support::sorted_names;
using testing_support::temp_dir;
using testing_support::write_file;

TEST(signal_during_snapshot, leaves_no_temporary_file)
{
    for (const char* mode : {"--display=none", "--batch"}) {
        SCOPED_TRACE(mode);
        temp_dir dir;
        write_picture(dir / "pic.raw");
        std::filesystem::create_directory(dir / "shots");
        write_file(dir / "shots/earlier.png", "earlier");
        const pid_t pid = start({planeview_program, mode, "--save=" + dir / "shots", dir / "pic.raw"}, [] {
            const int quiet = open("/dev/null", O_RDWR);
            if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
                _exit(127);
            signal(SIGXFSZ, SIG_DFL);
            const rlimit no_core{0, 0};
            const rlimit size_limit{2000, 2000};  // inside the PNG's first write
            if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
                _exit(127);
        });
        const std::optional<ending> end = wait_for(pid, 30);
        ASSERT_TRUE(end) << "planeview hung";
        EXPECT_EQ(SIGXFSZ, end->signal) << "status " << end->status;
        EXPECT_EQ((std::vector<std::string>{"earlier.png"}), sorted_names(dir / "shots"));
        EXPECT_EQ("earlier", read_file(dir / "shots/earlier.png"));
    }
}

// The same for a thumbnail written over an earlier one: the earlier stays whole.
TEST(signal_during_thumbnail, leaves_no_temporary_file_and_the_earlier_thumbnail)
{
    temp_dir dir;
    write_picture(dir / "pic.raw");
    std::filesystem::create_directory(dir / "thumbs");
    write_file(dir / "thumbs/pic.png", "an earlier thumbnail");
    const pid_t pid = start({planeview_program, "--thumbnail=256", dir / "pic.raw", dir / "thumbs/pic.png"}, [] {
        const int quiet = open("/dev/null", O_RDWR);
        if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
            _exit(127);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit no_core{0, 0};
        const rlimit size_limit{2000, 2000};  // inside the PNG's write
        if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
            _exit(127);
    });
    const std::optional<ending> end = wait_for(pid, 30);
    ASSERT_TRUE(end) << "planeview hung";
    EXPECT_EQ(SIGXFSZ, end->signal) << "status " << end->status;
    EXPECT_EQ((std::vector<std::string>{"pic.png"}), sorted_names(dir / "thumbs"));
    EXPECT_EQ("an earlier thumbnail", read_file(dir / "thumbs/pic.png"));
}

// planeview with options over 40 pictures into dir/shots, the signal sent the moment the first
// temporary appears (and ignored from the start in the program when ignored). How it ended, and whether
// the signal was sent.
//
// The temporary lives for a write and a rename. To send the signal inside that window every time,
// planeview runs at the idle priority on the test's own processor: the test, woken by the file's
// creation, runs before planeview takes another step, and the signal is pending when it does.
struct signalled_run {
    std::optional<ending> end;
    bool sent = false;
};

signalled_run signal_at_first_temporary(const temp_dir& dir, const std::vector<std::string>& options, int sig,
                                        bool ignored)
{
    cpu_set_t mine;
    EXPECT_EQ(0, sched_getaffinity(0, sizeof mine, &mine));
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &mine))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    EXPECT_EQ(0, sched_setaffinity(0, sizeof one, &one));

    std::vector<std::string> args{planeview_program, "--save=" + dir / "shots"};
    args.insert(args.end(), options.begin(), options.end());
    for (int i = 0; i < 40; ++i) {
        write_picture(dir / ("pic" + std::to_string(i) + ".raw"));
        args.push_back(dir / ("pic" + std::to_string(i) + ".raw"));
    }
    std::filesystem::create_directory(dir / "shots");
    const int watch = inotify_init1(IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, (dir / "shots").c_str(), IN_CREATE), 0);
    const pid_t pid = start(args, [&] {
        const int quiet = open("/dev/null", O_RDWR);
        if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
            _exit(127);
        const sched_param idle{0};
        if (sched_setscheduler(0, SCHED_IDLE, &idle) != 0)
            _exit(127);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(sig, ignored ? SIG_IGN : SIG_DFL);
    });
    // The first temporary's creation.
    signalled_run run;
    for (int round = 0; round < 200 && !run.sent; ++round) {
        pollfd watched{watch, POLLIN, 0};
        if (poll(&watched, 1, 50) <= 0)
            continue;
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got && !run.sent;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string(event->name).rfind(".planeview-", 0) == 0)
                run.sent = kill(pid, sig) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    sched_setaffinity(0, sizeof mine, &mine);
    run.end = wait_for(pid, 30);
    return run;
}

struct sent_case {
    const char* name;
    int signal;
    std::vector<std::string> options;
};

void PrintTo(const sent_case& c, std::ostream* os) { *os << c.name; }

class signal_at_the_temporary : public testing::TestWithParam<sent_case> {};

TEST_P(signal_at_the_temporary, leaves_no_temporary_file)
{
    const sent_case& c = GetParam();
    temp_dir dir;
    const signalled_run run = signal_at_first_temporary(dir, c.options, c.signal, false);
    ASSERT_TRUE(run.sent) << "no temporary file was seen";
    ASSERT_TRUE(run.end) << "planeview hung";
    EXPECT_EQ(c.signal, run.end->signal) << "status " << run.end->status;
    for (const std::string& name : sorted_names(dir / "shots"))
        EXPECT_NE(0u, name.rfind(".planeview-", 0)) << name << " stayed behind";
}

// Shown one by one, and in batches that keep the handlers for the run, with one job and with workers
// (which leave the sent signals to the thread that writes the snapshots).
INSTANTIATE_TEST_SUITE_P(
    planeview, signal_at_the_temporary,
    testing::Values(sent_case{"sigusr1", SIGUSR1, {"--display=none", "--no-limit"}},
                    sent_case{"sigalrm", SIGALRM, {"--display=none", "--no-limit"}},
                    sent_case{"sigterm", SIGTERM, {"--display=none", "--no-limit"}},
                    sent_case{"batch_sigterm", SIGTERM, {"--batch", "--jobs=1"}},
                    sent_case{"batch_sigint", SIGINT, {"--batch", "--jobs=1"}},
                    sent_case{"batch_workers_sigusr1", SIGUSR1, {"--batch", "--jobs=4"}},
                    sent_case{"batch_workers_sigalrm", SIGALRM, {"--batch", "--jobs=4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal ignored when the batch started stays ignored through it: the run goes on to the end and
// writes every snapshot, none left half made.
TEST(signal_ignored_from_the_start, changes_nothing_in_a_batch)
{
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        SCOPED_TRACE(jobs);
        temp_dir dir;
        const signalled_run run = signal_at_first_temporary(dir, {"--batch", jobs}, SIGUSR1, true);
        ASSERT_TRUE(run.sent) << "no temporary file was seen";
        ASSERT_TRUE(run.end) << "planeview hung";
        EXPECT_EQ(0, run.end->status);
        const std::vector<std::string> names = sorted_names(dir / "shots");
        EXPECT_EQ(40u, names.size());
        for (const std::string& name : names)
            EXPECT_NE(0u, name.rfind(".planeview-", 0)) << name << " stayed behind";
    }
}

} // namespace
} // namespace faults
