#include "process/usable_processors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace planeview::process {

namespace {

struct cgroup_mount {
    std::string root;         // the cgroup the mount shows at its mount point
    std::string mount_point;  // where it is mounted
};

std::vector<std::string> words_of(const std::string& line, char separator)
{
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(separator, start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The file's lines without their newlines; none when it cannot be read. Read with stdio: file streams'
// locale set-up adds half a megabyte to a converter's resident memory.
std::vector<std::string> lines_of(const std::string& file)
{
    std::vector<std::string> lines;
    std::FILE* in = std::fopen(file.c_str(), "re");
    if (!in)
        return lines;
    char* line = nullptr;
    std::size_t room = 0;
    for (ssize_t got; (got = getline(&line, &room, in)) >= 0;)
        lines.emplace_back(line, static_cast<std::size_t>(got) - (got > 0 && line[got - 1] == '\n' ? 1 : 0));
    std::free(line);
    std::fclose(in);
    return lines;
}

bool has_item(const std::string& comma_list, std::string_view item)
{
    for (const std::string& word : words_of(comma_list, ','))
        if (word == item)
            return true;
    return false;
}

// mountinfo writes a space, a tab, a newline and a backslash in a path as \ and three octal digits.
std::string unescaped(const std::string& field)
{
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           field.find_first_not_of("01234567", i + 1) >= i + 4;
        if (octal) {
            path.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            path.push_back(field[i]);
        }
    }
    return path;
}

// The mount of the cgroup v2 hierarchy (cpu_controller false) or of v1's cpu controller.
std::optional<cgroup_mount> find_mount(const std::string& root, bool cpu_controller)
{
    for (const std::string& line : lines_of(root + "/proc/self/mountinfo")) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS
        const std::vector<std::string> fields = words_of(line, ' ');
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 3 >= fields.size())
            continue;
        const std::string& type = fields[dash + 1];
        const bool wanted = cpu_controller ? type == "cgroup" && has_item(fields[dash + 3], "cpu") : type == "cgroup2";
        if (wanted)
            return cgroup_mount{unescaped(fields[3]), unescaped(fields[4])};
    }
    return std::nullopt;
}

// The process's cgroup in the v2 hierarchy (cpu_controller false) or in v1's of the cpu controller.
std::optional<std::string> own_cgroup(const std::string& root, bool cpu_controller)
{
    for (const std::string& line : lines_of(root + "/proc/self/cgroup")) {
        // HIERARCHY:CONTROLLERS:PATH; v2's line is "0::PATH". The path may hold colons itself.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool wanted = cpu_controller ? has_item(controllers, "cpu")
                                           : line.compare(0, first, "0") == 0 && controllers.empty();
        if (wanted)
            return line.substr(second + 1);
    }
    return std::nullopt;
}

std::optional<std::string> first_line(const std::string& file)
{
    std::vector<std::string> lines = lines_of(file);
    if (lines.empty())
        return std::nullopt;
    return std::move(lines.front());
}

std::optional<long long> whole_number(const std::string& text)
{
    try {
        std::size_t used = 0;
        const long long n = std::stoll(text, &used);
        return used == text.size() ? std::optional(n) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// cpu.max: "QUOTA PERIOD", or "max PERIOD" for none.
std::optional<cpu_quota> v2_quota(const std::string& directory)
{
    const std::optional<std::string> line = first_line(directory + "/cpu.max");
    if (!line)
        return std::nullopt;
    const std::vector<std::string> words = words_of(*line, ' ');
    if (words.size() != 2)
        return std::nullopt;
    const std::optional<long long> quota = whole_number(words[0]);
    const std::optional<long long> period = whole_number(words[1]);
    if (!quota || !period)
        return std::nullopt;
    return cpu_quota{*quota, *period};
}

// cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
std::optional<cpu_quota> v1_quota(const std::string& directory)
{
    const std::optional<std::string> quota_line = first_line(directory + "/cpu.cfs_quota_us");
    const std::optional<std::string> period_line = first_line(directory + "/cpu.cfs_period_us");
    if (!quota_line || !period_line)
        return std::nullopt;
    const std::optional<long long> quota = whole_number(*quota_line);
    const std::optional<long long> period = whole_number(*period_line);
    if (!quota || !period)
        return std::nullopt;
    return cpu_quota{*quota, *period};
}

bool is_limit(const cpu_quota& q) { return q.quota_us > 0 && q.period_us > 0; }

// a gives less CPU time than b (or b is none).
bool tighter(const cpu_quota& a, const std::optional<cpu_quota>& b)
{
    return !b || static_cast<double>(a.quota_us) * static_cast<double>(b->period_us) <
                     static_cast<double>(b->quota_us) * static_cast<double>(a.period_us);
}

// The tightest limit of the process's cgroup in one hierarchy and of its parents within the mount.
std::optional<cpu_quota> hierarchy_quota(const std::string& root, bool cpu_controller)
{
    const std::optional<cgroup_mount> mount = find_mount(root, cpu_controller);
    const std::optional<std::string> group = own_cgroup(root, cpu_controller);
    if (!mount || !group)
        return std::nullopt;
    // The cgroup's path below the mount's root; a mount that shows another part of the tree (a
    // container's) is read at its mount point alone.
    std::string below;
    const std::string mount_root = mount->root == "/" ? std::string() : mount->root;
    if (group->compare(0, mount_root.size(), mount_root) == 0 &&
        (group->size() == mount_root.size() || (*group)[mount_root.size()] == '/'))
        below = group->substr(mount_root.size());
    std::optional<cpu_quota> tightest;
    for (;;) {
        std::string directory = root;
        directory.append(mount->mount_point).append(below);
        const std::optional<cpu_quota> q = cpu_controller ? v1_quota(directory) : v2_quota(directory);
        if (q && is_limit(*q) && tighter(*q, tightest))
            tightest = q;
        const std::size_t slash = below.rfind('/');
        if (slash == std::string::npos)
            break;
        below.resize(slash);
    }
    return tightest;
}

} // namespace

unsigned processors_within(unsigned allowed, std::optional<cpu_quota> quota)
{
    unsigned usable = allowed;
    if (quota && is_limit(*quota)) {
        const double share = std::ceil(static_cast<double>(quota->quota_us) / static_cast<double>(quota->period_us));
        if (share < static_cast<double>(usable))
            usable = static_cast<unsigned>(share);
    }
    return usable < 1 ? 1 : usable;
}

std::optional<cpu_quota> cgroup_cpu_quota(const std::string& root)
{
    std::optional<cpu_quota> v2 = hierarchy_quota(root, false);
    const std::optional<cpu_quota> v1 = hierarchy_quota(root, true);
    if (v1 && tighter(*v1, v2))
        return v1;
    return v2;
}

unsigned affinity_processors()
{
    // A mask as large as the system's processors need: cpu_set_t holds 1024, more are asked for.
    for (std::size_t count = CPU_SETSIZE; count <= std::size_t{1} << 20; count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (!set)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(count);
        const int got = sched_getaffinity(0, bytes, set);
        const int processors = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0)
            return processors < 1 ? 1U : static_cast<unsigned>(processors);
        if (errno != EINVAL)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 1 ? 1U : static_cast<unsigned>(online);
}

unsigned usable_processors() { return processors_within(affinity_processors(), cgroup_cpu_quota()); }

} // namespace planeview::process
