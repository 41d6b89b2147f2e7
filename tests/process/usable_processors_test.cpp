// The processors a process may keep busy: its affinity mask, fewer under a cgroup's CPU quota, read
// from a tree of fake cgroup files laid out as the system lays them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>

#include "process/usable_processors.h"
#include "tests/support/run_program.h"

namespace planeview::process {
namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;
using testing_support::write_file;

// Checks a pure calculation first, then the parsing that feeds it, then the live system. The first
// test gives processors_within plain numbers. The second writes each layout's files under a
// fake_system and passes its root to cgroup_cpu_quota, so the machine's own cgroups play no part.
// The last one changes the real affinity mask and uses processors_within on the machine's own
// quota to work out what usable_processors must return.
TEST(processors_within, take_the_smaller_of_the_mask_and_the_quota_rounded_up)
{
    struct row {
        unsigned allowed;
        // Empty means no quota was found. A quota_us of -1 has to give the same answer, the whole
        // mask.
        std::optional<cpu_quota> quota;
        // At least 1 in every row: 1000 of 100000 us is a hundredth of a processor and still gives
        // 1, as does a mask count of 0.
        unsigned usable;
    };
    const std::vector<row> rows = {
        {15, std::nullopt, 15},
        {5, std::nullopt, 5},
        {15, cpu_quota{200000, 100000}, 2},
        {15, cpu_quota{150000, 100000}, 2},  // one and a half processors' time keeps two busy
        {15, cpu_quota{50000, 100000}, 1},
        {15, cpu_quota{1000, 100000}, 1},
        {3, cpu_quota{800000, 100000}, 3},  // a quota above the mask gives nothing more
        {4, cpu_quota{-1, 100000}, 4},      // v1's "no quota"
        {0, std::nullopt, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.allowed << " allowed, quota "
                                        << (r.quota ? std::to_string(r.quota->quota_us) : "none"));
        EXPECT_EQ(r.usable, processors_within(r.allowed, r.quota));
    }
}

// A fake system under a directory: proc/self/cgroup, proc/self/mountinfo and the cgroup files.
class fake_system {
public:
    void file(const std::string& path, const std::string& text)
    {
        // The layouts name files several directories deep. Directories that exist already are
        // accepted, so files may share a parent.
        fs::create_directories(fs::path(dir_ / path).parent_path());
        write_file(dir_ / path, text);
    }
    const std::string& root() const { return dir_.path(); }

private:
    temp_dir dir_;
};

// The fourth field is the part of the hierarchy that is mounted, the fifth is where. With "/"
// mounted, a cgroup's whole path follows the mount point: /user.slice/job is at
// /sys/fs/cgroup/user.slice/job. The closing newline lets a layout join this line to another.
constexpr const char* v2_mount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
constexpr const char* v1_cpu_mount = "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n";

TEST(cgroup_cpu_quota, is_the_tightest_of_the_cgroup_and_its_parents_in_either_hierarchy)
{
    struct layout {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // Empty where no quota must be reported: "max", -1, no files, or text that does not parse.
        std::optional<long long> quota_us;  // of a period of 100000
    };
    // Paths are relative to the fake root. In the container's layout the mounted part,
    // /docker/abc, is also the process's cgroup, so nothing is left to add and cpu.max is read at
    // the mount point itself. In the escaped one the file holds the four characters \040, octal
    // for a space, and the directory on disk is "cg two".
    const std::vector<layout> layouts = {
        {"v2, the cgroup's own cpu.max",
         {{"proc/self/mountinfo", v2_mount},
          {"proc/self/cgroup", "0::/user.slice/job\n"},
          {"sys/fs/cgroup/user.slice/job/cpu.max", "300000 100000\n"}},
         300000},
        {"v2, a parent's tighter cpu.max",
         {{"proc/self/mountinfo", v2_mount},
          {"proc/self/cgroup", "0::/user.slice/job\n"},
          {"sys/fs/cgroup/user.slice/cpu.max", "200000 100000\n"},
          {"sys/fs/cgroup/user.slice/job/cpu.max", "400000 100000\n"}},
         200000},
        {"v2, no quota",
         {{"proc/self/mountinfo", v2_mount},
          {"proc/self/cgroup", "0::/job\n"},
          {"sys/fs/cgroup/job/cpu.max", "max 100000\n"}},
         std::nullopt},
        {"v1 cpu controller",
         {{"proc/self/mountinfo", v1_cpu_mount},
          {"proc/self/cgroup", "4:memory:/job\n3:cpu,cpuacct:/job\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         250000},
        {"v1 without a quota",
         {{"proc/self/mountinfo", v1_cpu_mount},
          {"proc/self/cgroup", "3:cpu,cpuacct:/\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"both hierarchies: the smaller wins",
         {{"proc/self/mountinfo", std::string(v1_cpu_mount) + v2_mount},
          {"proc/self/cgroup", "3:cpu,cpuacct:/a\n0::/b\n"},
          {"sys/fs/cgroup/cpu,cpuacct/a/cpu.cfs_quota_us", "100000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/a/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/b/cpu.max", "700000 100000\n"}},
         100000},
        {"a container's mount shows its own cgroup at the mount point",
         {{"proc/self/mountinfo", "40 30 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "0::/docker/abc\n"},
          {"sys/fs/cgroup/cpu.max", "150000 100000\n"}},
         150000},
        {"a mount point written with an escaped space",
         {{"proc/self/mountinfo", "30 25 0:26 / /cg\\040two rw - cgroup2 cgroup2 rw\n"},
          {"proc/self/cgroup", "0::/job\n"},
          {"cg two/job/cpu.max", "500000 100000\n"}},
         500000},
        {"no cgroup files at all", {}, std::nullopt},
        {"a cpu.max of another form",
         {{"proc/self/mountinfo", v2_mount}, {"proc/self/cgroup", "0::/job\n"}, {"sys/fs/cgroup/job/cpu.max", "lots\n"}},
         std::nullopt},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.what);
        // Made anew for each layout, as many use the same paths: a cpu.max left from one case
        // could give the next a quota.
        fake_system system;
        for (const auto& [path, text] : l.files)
            system.file(path, text);
        const std::optional<cpu_quota> quota = cgroup_cpu_quota(system.root());
        // Stops the test on a mismatch, so l.quota_us is known to hold a value when it is
        // dereferenced below.
        ASSERT_EQ(l.quota_us.has_value(), quota.has_value());
        if (quota) {
            EXPECT_EQ(*l.quota_us, quota->quota_us);
            EXPECT_EQ(100000, quota->period_us);
        }
    }
}

// The calling thread's mask narrowed to one processor, then to two, and put back.
TEST(usable_processors, follow_the_affinity_mask)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    // The processors' numbers, not just their count: the mask may have gaps or not begin at 0, and
    // the narrower masks must be built from processors it allows. From {2, 3, 6} they are {2} and
    // {2, 3}.
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
            allowed.push_back(cpu);
    EXPECT_EQ(allowed.size(), affinity_processors());
    // The bound under the full mask, with whatever quota this machine has: 8 allowed and a quota
    // of 150000 of 100000 give 2.
    const unsigned quota_bound = processors_within(static_cast<unsigned>(allowed.size()), cgroup_cpu_quota());
    EXPECT_EQ(quota_bound, usable_processors());
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        // A machine that allows one processor cannot try the mask of two.
        if (allowed.size() < count)
            continue;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (std::size_t i = 0; i < count; ++i)
            CPU_SET(allowed[i], &narrow);
        ASSERT_EQ(0, sched_setaffinity(0, sizeof narrow, &narrow));
        // Both readings need the narrow mask in force, so they are taken before it is put back and
        // compared afterwards.
        const unsigned seen = affinity_processors();
        const unsigned usable = usable_processors();
        ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));
        EXPECT_EQ(count, seen);
        // Narrowing changes the mask alone, so the quota still caps the result: with a bound of 2,
        // masks of one and two give 1 and 2; with a bound of 1, both give 1.
        EXPECT_EQ(std::min<unsigned>(static_cast<unsigned>(count), quota_bound), usable);
    }
}

} // namespace
} // namespace planeview::process
