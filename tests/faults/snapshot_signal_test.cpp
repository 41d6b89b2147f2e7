// A signal while planeview writes a snapshot: the file size limit reached with SIGXFSZ at its default
// ends the program in the middle of the temporary file's write, which must not stay behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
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

} // namespace
} // namespace faults
