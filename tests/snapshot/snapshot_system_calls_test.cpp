// What the snapshot writer asks of the system, seen through two of its calls wrapped here: the umask
// is read, never set (setting it to read it races with any thread creating a file meanwhile), and the
// temporary of a failed save is removed while its guard still holds it, so that a signal arriving at
// the removal leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "snapshot/snapshot_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace {

std::atomic<int> umask_calls{0};
// Set in a child: the next unlink of a temporary raises SIGTERM first.
volatile std::sig_atomic_t signal_at_temporary_unlink = 0;

} // namespace

// The program's calls of these two land here: the executable's definitions come before the C library's.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names are reserved
extern "C" mode_t umask(mode_t mask)
{
    ++umask_calls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names are reserved
extern "C" int unlink(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (signal_at_temporary_unlink && std::strncmp(slash ? slash + 1 : path, ".planeview-", 11) == 0) {
        signal_at_temporary_unlink = 0;
        raise(SIGTERM);
    }
    return unlinkat(AT_FDCWD, path, 0);
}

namespace planeview {
namespace {

using testing_support::sorted_names;
using testing_support::temp_dir;

std::unique_ptr<frame> gray_frame()
{
    auto f = std::make_unique<frame>();
    f->levels.fill(3);
    return f;
}

bool status_shows_the_umask()
{
    return testing_support::read_file("/proc/self/status").find("\nUmask:") != std::string::npos;
}

TEST(snapshot_writer, reads_the_umask_without_setting_it_and_gives_its_snapshots_that_mode)
{
    if (!status_shows_the_umask())
        PLANEVIEW_SKIP("/proc/self/status shows no Umask line (Linux before 4.7): the umask is read by setting it");
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        temp_dir dir;
        const mode_t before = umask(mask);
        umask_calls = 0;
        bool saved = true;
        std::string error;
        {
            snapshot_writer writer(dir.path(), palette::gray);
            for (const char* name : {"one.raw", "two.raw"})
                saved = saved && writer.save(name, *gray_frame(), error);
        }
        const int calls = umask_calls;
        umask(before);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(0, calls);
        for (const char* name : {"one.png", "two.png"}) {
            struct stat st {};
            ASSERT_EQ(0, stat((dir / name).c_str(), &st)) << name;
            EXPECT_EQ(0666 & ~mask, st.st_mode & 0777) << name;
        }
    }
}

// A save that fails after writing its temporary (replace onto a directory) and a SIGTERM at the very
// moment the temporary is removed: the program ends by the signal and the temporary is gone.
TEST(snapshot_writer, a_signal_at_the_removal_of_a_failed_saves_temporary_leaves_nothing)
{
    temp_dir dir;
    std::filesystem::create_directory(dir / "cat.png");
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_DFL);
        snapshot_writer writer(dir.path(), palette::gray, {png_shape::screen, true});
        std::string error;
        signal_at_temporary_unlink = 1;
        const bool saved = writer.save("cat.raw", *gray_frame(), error);
        _exit(saved ? 1 : signal_at_temporary_unlink ? 2 : 0);  // reached only when the signal did not end it
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
    EXPECT_EQ(std::vector<std::string>{"cat.png"}, sorted_names(dir.path()));
}

} // namespace
} // namespace planeview
