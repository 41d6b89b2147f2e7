// rawtovis on a raw image of more than 4 GiB: a sparse file, so that only the output takes disk space.
// The size and a few positions are checked (row markers where the every-256 rule puts them, around
// the 16-bit wrap of the sample counter and the 4 GiB boundary, and marked samples in their places),
// not the whole file.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tests/faults/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace faults {
namespace {

using testing_support::run_program;
using testing_support::temp_dir;

constexpr std::uint64_t gib = 1ull << 30;

// Where raw sample i lands in the stream: after '@' 'A' and one 'A' per 256 samples before it.
constexpr std::uint64_t stream_position(std::uint64_t i) { return 2 + i + i / 256; }

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() { if (fd_ >= 0) close(fd_); }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int byte_at(int fd, std::uint64_t position)
{
    unsigned char byte = 0;
    return pread(fd, &byte, 1, static_cast<off_t>(position)) == 1 ? byte : -1;
}

TEST(big_raw_input, rawtovis_keeps_the_layout_beyond_4_gib)
{
    temp_dir dir;
    // 2^32 + 300 samples: 16777217 whole rows and a partial row of 44.
    const std::uint64_t samples_in = 4 * gib + 300;
    const std::uint64_t rows = samples_in / 256;
    const std::uint64_t expected_size = 257 * rows + 3 + samples_in % 256;

    struct statvfs fs_info {};
    ASSERT_EQ(0, statvfs(dir.path().c_str(), &fs_info));
    const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs_info.f_bavail) * fs_info.f_frsize;
    if (free_bytes < expected_size + gib / 4)
        PLANEVIEW_SKIP("the output needs " << (expected_size + gib / 4) / (1 << 20) << " MiB free in "
                       << dir.path() << ", which has " << free_bytes / (1 << 20) << " MiB");

    // Zeros except a few marked samples, each at a row edge, the counter's wrap or the 4 GiB line.
    const std::vector<std::pair<std::uint64_t, unsigned char>> marks = {
        {0, 0xFF}, {255, 0x04}, {256, 0x08}, {65535 * 256 + 255, 0x10}, {65536 * 256, 0x20},
        {4 * gib - 1, 0xFC}, {4 * gib, 0x80}, {samples_in - 1, 0x7F},
    };
    {
        const file_descriptor raw(open((dir / "big.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_GE(raw.get(), 0);
        ASSERT_EQ(0, ftruncate(raw.get(), static_cast<off_t>(samples_in)));
        for (const auto& [position, value] : marks)
            ASSERT_EQ(1, pwrite(raw.get(), &value, 1, static_cast<off_t>(position)));
    }

    const auto r = run_program({rawtovis_program, dir / "big.raw", dir / "big.vis"});
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_EQ("", r.out);

    struct stat st {};
    ASSERT_EQ(0, stat((dir / "big.vis").c_str(), &st));
    EXPECT_EQ(expected_size, static_cast<std::uint64_t>(st.st_size)) << "not 257 x R + 3 + the partial row";

    const file_descriptor vis(open((dir / "big.vis").c_str(), O_RDONLY));
    ASSERT_GE(vis.get(), 0);
    EXPECT_EQ('@', byte_at(vis.get(), 0));
    EXPECT_EQ('A', byte_at(vis.get(), 1));
    // The marker after row r (counted from 1) follows its last sample, at 257 r + 1.
    for (const std::uint64_t row : std::initializer_list<std::uint64_t>{1, 2ull, 255ull, 256ull, 257ull, 65535ull, 65536ull, 65537ull,
                                    rows / 2, rows - 1, rows}) {
        const std::uint64_t marker = 257 * row + 1;
        EXPECT_EQ('A', byte_at(vis.get(), marker)) << "no row marker after row " << row;
        EXPECT_LT(byte_at(vis.get(), marker - 1), 0x40) << "the last sample of row " << row;
        EXPECT_LT(byte_at(vis.get(), marker + 1), 0x40) << "the first sample after row " << row;
    }
    for (const auto& [position, value] : marks)
        EXPECT_EQ(value >> 2, byte_at(vis.get(), stream_position(position))) << "sample " << position;
    // The partial row runs up to the end marker with no row marker of its own.
    EXPECT_EQ('B', byte_at(vis.get(), expected_size - 1));
    EXPECT_EQ(0x7F >> 2, byte_at(vis.get(), expected_size - 2));
}

} // namespace
} // namespace faults
