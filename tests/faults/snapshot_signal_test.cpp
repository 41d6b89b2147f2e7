// A signal while planeview writes a snapshot: the file size limit reached with SIGXFSZ at its default
// ends the program in the middle of the temporary file's write, which must not stay behind; nor may
// it after any other signal that ends the program, sent the moment the temporary file appears.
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
    temp_dir dir;
    write_picture(dir / "pic.raw");
    std::filesystem::create_directory(dir / "shots");
    write_file(dir / "shots/earlier.png", "earlier");
    const pid_t pid = start({planeview_program, "--display=none", "--save=" + dir / "shots", dir / "pic.raw"}, [] {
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

struct sent_case {
    const char* name;
    int signal;
};

void PrintTo(const sent_case& c, std::ostream* os) { *os << c.name; }

class signal_at_the_temporary : public testing::TestWithParam<sent_case> {};

// The temporary lives for a write and a rename. To send the signal inside that window every time,
// planeview runs at the idle priority on the test's own processor: the test, woken by the file's
// creation, runs before planeview takes another step, and the signal is pending when it does.
TEST_P(signal_at_the_temporary, leaves_no_temporary_file)
{
    const sent_case& c = GetParam();
    cpu_set_t mine;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof mine, &mine));
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &mine))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));

    temp_dir dir;
    std::vector<std::string> args{planeview_program, "--display=none", "--save=" + dir / "shots", "--no-limit"};
    for (int i = 0; i < 40; ++i) {
        write_picture(dir / ("pic" + std::to_string(i) + ".raw"));
        args.push_back(dir / ("pic" + std::to_string(i) + ".raw"));
    }
    std::filesystem::create_directory(dir / "shots");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir / "shots").c_str(), IN_CREATE), 0);
    const pid_t pid = start(args, [&] {
        const int quiet = open("/dev/null", O_RDWR);
        if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
            _exit(127);
        const sched_param idle{0};
        if (sched_setscheduler(0, SCHED_IDLE, &idle) != 0)
            _exit(127);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(c.signal, SIG_DFL);
    });
    // The first temporary's creation.
    bool sent = false;
    for (int round = 0; round < 200 && !sent; ++round) {
        pollfd watched{watch, POLLIN, 0};
        if (poll(&watched, 1, 50) <= 0)
            continue;
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got && !sent;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string(event->name).rfind(".planeview-", 0) == 0)
                sent = kill(pid, c.signal) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    sched_setaffinity(0, sizeof mine, &mine);
    const std::optional<ending> end = wait_for(pid, 30);
    ASSERT_TRUE(sent) << "no temporary file was seen";
    ASSERT_TRUE(end) << "planeview hung";
    EXPECT_EQ(c.signal, end->signal) << "status " << end->status;
    for (const std::string& name : sorted_names(dir / "shots"))
        EXPECT_NE(0u, name.rfind(".planeview-", 0)) << name << " stayed behind";
}

INSTANTIATE_TEST_SUITE_P(planeview, signal_at_the_temporary,
                         testing::Values(sent_case{"sigusr1", SIGUSR1}, sent_case{"sigalrm", SIGALRM},
                                         sent_case{"sigterm", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace faults
