// Times a window's first frame from outside: starts COMMAND, which opens its window on an Xvfb whose
// screen lies in FRAMEBUFFER (Xvfb -fbdir), and watches that screen until it has stayed unchanged for
// half a second. The first frame is the moment the screen first held what it then settled on; the
// command's resident memory at its peak (VmHWM) is read then, and the command is ended (SIGTERM).
//   first_frame FRAMEBUFFER COMMAND [ARGUMENT...]
// Prints the first frame's time in milliseconds from the start and the peak resident memory in KiB.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process/unique_fd.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

std::uint64_t checksum(const unsigned char* p, std::size_t n)
{
    // FNV-1a over 8-byte words: a changed pixel changes it.
    std::uint64_t h = 1469598103934665603ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ULL;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

long peak_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame FRAMEBUFFER COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const planeview::process::unique_fd framebuffer(open(argv[1], O_RDONLY));
    struct stat st {};
    if (!framebuffer.valid() || fstat(framebuffer.get(), &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, framebuffer.get(), 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const auto* screen = static_cast<const unsigned char*>(mapped);
    const std::uint64_t before = checksum(screen, size);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = clock_type::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    // Every change of the screen, with its time.
    struct change {
        double ms;
        std::uint64_t sum;
    };
    std::vector<change> changes{{0, before}};
    auto last_change = clock_type::now();
    while (clock_type::now() - last_change < std::chrono::milliseconds(500)) {
        if (clock_type::now() - start > std::chrono::seconds(10))
            break;
        const std::uint64_t sum = checksum(screen, size);
        const auto now = clock_type::now();
        if (sum != changes.back().sum) {
            changes.push_back({std::chrono::duration<double, std::milli>(now - start).count(), sum});
            last_change = now;
        }
    }
    const long peak = peak_kib(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::uint64_t settled = changes.back().sum;
    if (settled == before) {
        std::fprintf(stderr, "first_frame: the screen never changed\n");
        return 1;
    }
    for (const change& c : changes)
        if (c.sum == settled) {
            std::printf("%.1f %ld\n", c.ms, peak);
            return 0;
        }
    return 1;
}
