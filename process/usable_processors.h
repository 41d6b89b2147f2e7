// How many processors the process can keep busy: those its affinity mask lets it run on, fewer when its
// cgroup's CPU quota gives it less time than that.
#pragma once

#include <optional>
#include <string>

namespace planeview::process {

// A cgroup's CPU bandwidth: quota microseconds of CPU time in every period of period microseconds.
struct cpu_quota {
    long long quota_us = 0;
    long long period_us = 0;
};

// The processors that allowed processors (the affinity mask's) under quota (none: unlimited) keep
// busy: the smaller of allowed and the quota's processors rounded up, and at least 1.
unsigned processors_within(unsigned allowed, std::optional<cpu_quota> quota);

// The tightest CPU quota over the process's cgroups and their parents up to their hierarchy's mount:
// cgroup v2's cpu.max, v1's cpu.cfs_quota_us and cpu.cfs_period_us where the cpu controller is
// mounted; none where no quota is set or the files cannot be read. The cgroups and mounts are read
// from proc/self/cgroup and proc/self/mountinfo under root, and the mount points taken under root too,
// so that a test gives a tree of its own ("" is the system's).
std::optional<cpu_quota> cgroup_cpu_quota(const std::string& root = "");

// The processors in the calling thread's affinity mask; the online processors when it cannot be read.
unsigned affinity_processors();

// processors_within(affinity_processors(), cgroup_cpu_quota()): the default for how many threads to
// keep working at once.
unsigned usable_processors();

} // namespace planeview::process
