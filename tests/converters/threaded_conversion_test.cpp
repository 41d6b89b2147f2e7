// strip of stream files from 2 MiB up, converted in pieces on several threads, against the same files
// converted by one thread (the program confined to one processor converts block by block): the same
// bytes, raw or behind a graymap header. The files are drawn at random from a fixed seed each, as
// stretches of the shapes a stream takes (samples, run codes, long runs, markers, any bytes) of random
// lengths, so that the pieces' edges fall anywhere among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <sched.h>

#include "tests/converters/converter_programs.h"
#include "tests/stream/decode_by_rules.h"

namespace {

using namespace converter_tests;

std::string random_stream(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto below = [&](std::uint64_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t size = (std::size_t{2} << 20) + below(std::size_t{4} << 20);
    std::string s;
    while (s.size() < size) {
        const std::size_t length = 1 + below(std::size_t{300} << 10);
        const int shape = static_cast<int>(below(6));
        for (std::size_t k = 0; k < length; ++k) {
            switch (shape) {
            case 0:  // samples alone
                s += static_cast<char>(below(0x40));
                break;
            case 1:  // samples with a run code now and then
                s += static_cast<char>(below(16) == 0 ? 0x80 + below(0x80) : below(0x40));
                break;
            case 2:  // run codes alone: repeats of a sample read long before
                s += static_cast<char>(0x80 + below(0x80));
                break;
            case 3:  // the longest run, 240 bytes a byte
                s += '\x9F';
                break;
            case 4:  // rows with their markers
                s += static_cast<char>(k % 257 == 256 ? 'A' : below(0x40));
                break;
            default:  // any bytes
                s += static_cast<char>(random());
                break;
            }
        }
    }
    return s;
}

// The processors this process may run on, and the first of them alone.
struct processors {
    cpu_set_t all;
    cpu_set_t one;
};

processors find_processors()
{
    processors p{};
    if (sched_getaffinity(0, sizeof p.all, &p.all) != 0)
        CPU_ZERO(&p.all);
    CPU_ZERO(&p.one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &p.all)) {
            CPU_SET(cpu, &p.one);
            break;
        }
    return p;
}

// strip in out on the processors given, its status checked.
std::string strip_on(const cpu_set_t& cpus, const std::string& in, const std::string& out)
{
    EXPECT_EQ(0, sched_setaffinity(0, sizeof cpus, &cpus));  // the child inherits it
    const auto result = run_program({strip_program, in, out});
    EXPECT_EQ(0, result.status) << result.err;
    return read_file(out);
}

class threaded_strip : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(threaded_strip, gives_what_one_thread_gives)
{
    const processors cpus = find_processors();
    if (CPU_COUNT(&cpus.all) < 2)
        GTEST_SKIP() << "one processor: strip converts on one thread only";
    temp_dir dir;
    const std::string in = random_stream(GetParam());
    write_file(dir / "in.vis", in);
    for (const char* out : {"out.raw", "out.pgm"}) {
        SCOPED_TRACE(out);
        const std::string threaded = strip_on(cpus.all, dir / "in.vis", dir / ("threads-" + std::string(out)));
        const std::string single = strip_on(cpus.one, dir / "in.vis", dir / ("one-" + std::string(out)));
        EXPECT_EQ(0, sched_setaffinity(0, sizeof cpus.all, &cpus.all));
        EXPECT_EQ(threaded.size(), single.size());
        EXPECT_TRUE(threaded == single) << "the threaded output differs from one thread's";
    }
    const std::vector<std::uint8_t> raw = planeview::testing_stream::decode_by_rules({in.begin(), in.end()});
    EXPECT_TRUE(read_file(dir / "threads-out.raw") == std::string(raw.begin(), raw.end()))
        << "the output is not what the reading rules give";
}

INSTANTIATE_TEST_SUITE_P(random_streams, threaded_strip, ::testing::Range<std::uint64_t>(1, 7));

} // namespace
