// The same-file refusal for FIFOs and block devices: refused before either is opened (a FIFO would
// otherwise wait for, or be, its own writer), the input left as it was. Character devices pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/converters/converter_programs.h"
#include "tests/support/skip.h"

namespace {

using namespace converter_tests;

// Runs the program under a time limit: status 124 tells of a hang.
testing_support::program_result run_limited(const std::string& program, const std::string& in, const std::string& out)
{
    return run_program({"/usr/bin/timeout", "10", program, in, out});
}

std::string refusal(const std::string& program, const std::string& out, const std::string& in)
{
    return std::filesystem::path(program).filename().string() + ": " + out + ": the same file as " + in + "\n";
}

struct descriptor {
    explicit descriptor(int d) : fd(d) {}
    ~descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    const int fd;
};

class same_device : public testing::TestWithParam<std::string> {};

TEST_P(same_device, fifo_twice_is_refused_without_reading_it)
{
    temp_dir dir;
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    std::filesystem::create_symlink(dir / "fifo", dir / "link");
    // Held open for reading and writing, so that opening the FIFO would not wait, and with bytes in it
    // that a program reading it would take.
    const descriptor held(open((dir / "fifo").c_str(), O_RDWR | O_NONBLOCK));
    ASSERT_GE(held.fd, 0);
    ASSERT_EQ(3, write(held.fd, "\x01\x02\x03", 3));
    for (const std::string& second : {dir / "fifo", dir / "link"}) {
        const auto r = run_limited(GetParam(), dir / "fifo", second);
        EXPECT_EQ(1, r.status) << second << (r.status == 124 ? ": hung" : "");
        EXPECT_EQ("Input And Output Are The Same File\n\n", r.out);
        EXPECT_EQ(refusal(GetParam(), second, dir / "fifo"), r.err);
    }
    char back[4] = {};
    EXPECT_EQ(3, read(held.fd, back, sizeof back)) << "the FIFO was read";
    EXPECT_EQ(std::string("\x01\x02\x03"), std::string(back, 3));
}

// A loop device over an image file; detached at the end. Empty when losetup is not allowed here.
class loop_device {
public:
    explicit loop_device(const std::string& image)
    {
        const auto r = run_program({"/sbin/losetup", "--find", "--show", image});
        if (r.status == 0 && !r.out.empty())
            path_ = r.out.substr(0, r.out.find('\n'));
        else
            why_not_ = "losetup is not allowed here: " + r.err;
    }
    ~loop_device()
    {
        if (!path_.empty())
            run_program({"/sbin/losetup", "--detach", path_});
    }
    loop_device(const loop_device&) = delete;
    loop_device& operator=(const loop_device&) = delete;
    const std::string& path() const { return path_; }
    const std::string& why_not() const { return why_not_; }

private:
    std::string path_;
    std::string why_not_;
};

TEST_P(same_device, block_device_twice_is_refused_and_left_intact)
{
    temp_dir dir;
    std::string image(std::size_t{64} * 1024, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7 + i / 256);
    write_file(dir / "disk.img", image);
    if (access("/sbin/losetup", X_OK) != 0)
        PLANEVIEW_SKIP("/sbin/losetup (util-linux) is missing");
    const loop_device device(dir / "disk.img");
    if (device.path().empty())
        PLANEVIEW_SKIP(device.why_not());
    std::vector<std::string> names = {device.path()};
    // A second node of the same device, where nodes may be made.
    struct stat st {};
    ASSERT_EQ(0, stat(device.path().c_str(), &st));
    if (mknod((dir / "node").c_str(), S_IFBLK | 0600, st.st_rdev) == 0)
        names.push_back(dir / "node");
    for (const std::string& second : names) {
        const auto r = run_limited(GetParam(), device.path(), second);
        EXPECT_EQ(1, r.status) << second;
        EXPECT_EQ("Input And Output Are The Same File\n\n", r.out);
        EXPECT_EQ(refusal(GetParam(), second, device.path()), r.err);
    }
    EXPECT_TRUE(image == read_file(dir / "disk.img")) << "the device was written";
}

TEST_P(same_device, character_device_twice_passes)
{
    const auto r = run_limited(GetParam(), "/dev/null", "/dev/null");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
}

INSTANTIATE_TEST_SUITE_P(converters, same_device, testing::Values(strip_program, rawtovis_program),
                         [](const auto& info) { return std::filesystem::path(info.param).filename().string(); });

} // namespace
