// What the snapshot writer asks of the system, seen through three of its calls wrapped here: the umask
// is read, never set (setting it to read it races with any thread creating a file meanwhile), the
// temporary of a failed save is removed while its guard still holds it, so that a signal arriving at
// the removal leaves nothing behind, and each snapshot's name is tried once in a run, the taken ones
// included, while a name another program takes at the last moment is still never written over.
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
std::atomic<int> rename_calls{0};
// Set: the next rename into place finds its target made by another program just before it.
std::atomic<bool> target_taken_at_rename{false};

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

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names are reserved
extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)
{
    ++rename_calls;
    if (target_taken_at_rename.exchange(false)) {
        const int fd = openat(to_dir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t wrote = write(fd, "other", 5);
            close(fd);
        }
    }
    return static_cast<int>(syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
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

// A second run of many pictures of one stem into the folder of the first: the taken names are passed
// over once, not once again for every picture, and the new pictures take the names after them.
TEST(snapshot_writer, a_second_run_of_one_stem_tries_each_name_once)
{
    constexpr int pictures = 150;
    temp_dir dir;
    std::string error;
    const auto run = [&] {
        snapshot_writer writer(dir.path(), palette::gray);
        rename_calls = 0;
        for (int i = 0; i < pictures; ++i)
            if (!writer.save(std::to_string(i) + "/scan.vis", *gray_frame(), error))
                return false;
        return true;
    };
    ASSERT_TRUE(run()) << error;
    EXPECT_EQ(pictures, rename_calls);
    ASSERT_TRUE(run()) << error;
    // The first picture passes the first run's names one by one; every later one takes the next.
    EXPECT_EQ(2 * pictures, rename_calls);
    const auto names = sorted_names(dir.path());
    ASSERT_EQ(static_cast<std::size_t>(2 * pictures), names.size());
    for (int k = 2; k <= 2 * pictures; ++k)
        EXPECT_TRUE(std::filesystem::exists(dir / ("scan-" + std::to_string(k) + ".png"))) << k;
}

// Another program makes the very name a snapshot is about to take: the snapshot takes the next one,
// and the later pictures of the stem go on from there.
TEST(snapshot_writer, a_name_taken_by_another_program_at_the_last_moment_is_passed_over)
{
    temp_dir dir;
    snapshot_writer writer(dir.path(), palette::gray);
    std::string error;
    ASSERT_TRUE(writer.save("a/cat.raw", *gray_frame(), error)) << error;
    target_taken_at_rename = true;
    std::string note;
    ASSERT_TRUE(writer.save("b/cat.raw", *gray_frame(), error, &note)) << error;
    EXPECT_EQ("saved as " + dir / "cat-3.png" + ", since " + dir / "cat.png" + " holds a/cat.raw from this run",
              note);
    ASSERT_TRUE(writer.save("c/cat.raw", *gray_frame(), error)) << error;
    EXPECT_EQ("other", testing_support::read_file(dir / "cat-2.png"));
    EXPECT_EQ((std::vector<std::string>{"cat-2.png", "cat-3.png", "cat-4.png", "cat.png"}), sorted_names(dir.path()));
}

} // namespace
} // namespace planeview
