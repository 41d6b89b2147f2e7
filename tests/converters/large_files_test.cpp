// strip of stream files of several megabytes, which it converts in pieces side by side: the output is
// what the reading rules give, byte for byte, whatever falls on the pieces' edges (a run whose sample
// lies pieces back, a stretch that outgrows its room), wherever the output goes and however it fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/converters/converter_programs.h"
#include "tests/stream/decode_by_rules.h"
#include "tests/support/processor_mask.h"
#include "tests/support/skip.h"

namespace {

using namespace converter_tests;

std::string bytes_of(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

std::string decoded(const std::string& stream)
{
    return bytes_of(planeview::testing_stream::decode_by_rules({stream.begin(), stream.end()}));
}

// A real digitizer file with run codes, repeated past size, and a few bytes more than whole copies.
std::string photo(std::size_t size)
{
    const std::string one = read_file(std::string(samples) + "/camera-runs.vis");
    std::string s;
    while (s.size() < size)
        s += one;
    return s.substr(0, size + 12345 < s.size() ? size + 12345 : s.size());
}

struct large_case {
    const char* what;
    std::string (*make)();
};

void PrintTo(const large_case& c, std::ostream* os) { *os << c.what; }

const large_case large_cases[] = {
    {"photo", [] { return photo(std::size_t{5} << 20); }},
    // 1.5 MiB of single repeats without a sample between photos: whole pieces that only repeat a
    // sample read long before them.
    {"runs_without_samples",
     [] { return photo(std::size_t{1} << 20) + std::string(std::size_t{3} << 19, '\x81') + photo(std::size_t{1} << 20); }},
    // Stretches that give four and 240 bytes a byte: more output than a piece has room for.
    {"long_runs",
     [] {
         return photo(std::size_t{1} << 20) + std::string(std::size_t{1} << 20, '\x84') + '\x15' +
                std::string(std::size_t{20} << 10, '\x9F') + photo(std::size_t{1} << 20);
     }},
};

class large_stream : public ::testing::TestWithParam<large_case> {};

TEST_P(large_stream, gives_what_the_reading_rules_give_to_a_file_and_a_pipe)
{
    temp_dir dir;
    const std::string in = GetParam().make();
    const std::string expected = decoded(in);
    write_file(dir / "in.vis", in);
    const auto to_file = run_program({strip_program, dir / "in.vis", dir / "out.raw"});
    EXPECT_EQ(0, to_file.status) << to_file.err;
    EXPECT_TRUE(read_file(dir / "out.raw") == expected) << "to a file";
    const auto to_pipe = run_program({strip_program, dir / "in.vis", "-"});
    EXPECT_EQ(0, to_pipe.status) << to_pipe.err;
    EXPECT_TRUE(to_pipe.out == expected) << "to a pipe";
}

INSTANTIATE_TEST_SUITE_P(files, large_stream, ::testing::ValuesIn(large_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Standard input that is a file already read in part: strip reads from where it stands, and leaves it
// at the end, as reading it through would, for what runs after it on the same input.
TEST(large_stream_input, from_standard_input_at_an_offset_to_its_end)
{
    temp_dir dir;
    const std::string in = photo(std::size_t{4} << 20);
    write_file(dir / "in.vis", in);
    const auto r = run_program({"/bin/bash", "-c",
                                "{ dd bs=1000 count=1 of=/dev/null status=none && " + std::string(strip_program) +
                                    " - '" + dir / "out.raw" + "' && cat >'" + dir / "rest" + "'; } <'" +
                                    dir / "in.vis" + "'"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(read_file(dir / "out.raw") == decoded(in.substr(1000)));
    EXPECT_EQ("", read_file(dir / "rest"));
}

// Samples and row markers alone, as rawtovis writes them: decoding them costs no more than copying.
std::string run_free(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = i % 257 == 256 ? '\x41' : static_cast<char>((i * 7) % 64);
    return s;
}

// Worker threads only where decoding is slow (run codes), and only with a processor to spare: on a
// stream without runs, or on one processor, strip converts block by block on its one thread.
TEST(large_stream_threads, pieces_only_for_run_codes_and_a_second_processor)
{
    if (testing_support::allowed_processors() < 2)
        PLANEVIEW_SKIP("strip may run on one processor only here: no worker threads to see");
    temp_dir dir;
    write_file(dir / "runs.vis", photo(std::size_t{4} << 20));
    write_file(dir / "plain.vis", run_free(std::size_t{4} << 20));
    const auto threads_of = [&](const std::string& input) {
        const std::string count = dir / "threads";
        std::filesystem::remove(count);
        const auto r = run_program({"/usr/bin/env", std::string("LD_PRELOAD=") + THREAD_COUNT_SHIM,
                                    "ASAN_OPTIONS=verify_asan_link_order=0", "PLANEVIEW_THREADS_FILE=" + count,
                                    strip_program, dir / input, dir / "out.raw"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_TRUE(read_file(dir / "out.raw") == decoded(read_file(dir / input))) << input;
        return testing_support::threads_started(count);
    };
    EXPECT_GT(threads_of("runs.vis"), 0);
    EXPECT_EQ(0, threads_of("plain.vis"));
    const testing_support::narrowed_processors one(1);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(0, threads_of("runs.vis"));
}

// A read that fails part way, at a piece's edge or inside one: all that came before it is written, then
// the message, status 1.
TEST(large_stream_input, failing_read_keeps_what_came_before_it)
{
    temp_dir dir;
    const std::string in = photo(std::size_t{4} << 20);
    write_file(dir / "in.vis", in);
    for (const std::size_t at : {std::size_t{5000}, std::size_t{3} << 18, std::size_t{1000000}, std::size_t{3999999}}) {
        const auto r = run_program({"/usr/bin/env", std::string("LD_PRELOAD=") + READ_FAILURE_SHIM,
                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "PLANEVIEW_EIO_FILE=" + dir / "in.vis", "PLANEVIEW_EIO_AT=" + std::to_string(at),
                                    strip_program, dir / "in.vis", dir / "out.raw"});
        EXPECT_EQ("cant read infile\n", r.out) << at;
        EXPECT_EQ("strip: " + dir / "in.vis" + ": Input/output error\n", r.err) << at;
        EXPECT_EQ(1, r.status) << at;
        EXPECT_TRUE(read_file(dir / "out.raw") == decoded(in.substr(0, at))) << "failing at " << at;
    }
}

// A write that fails part way: the message, status 1, and the output keeps all that was written.
TEST(large_stream_output, failing_writes_keep_what_was_written)
{
    temp_dir dir;
    const std::string in = photo(std::size_t{4} << 20);
    write_file(dir / "in.vis", in);
    const auto full = run_program({strip_program, dir / "in.vis", "/dev/full"});
    EXPECT_EQ("cant write outfile\n", full.out);
    EXPECT_EQ("strip: /dev/full: No space left on device\n", full.err);
    EXPECT_EQ(1, full.status);

    // The file size limit, its signal ignored: the write stops at the limit with EFBIG.
    constexpr std::size_t limit_kib = 3000;
    const auto limited = run_program({"/bin/bash", "-c",
                                      "ulimit -f " + std::to_string(limit_kib) + " && trap '' XFSZ && exec " +
                                          strip_program + " '" + dir / "in.vis" + "' '" + dir / "out.raw" + "'"});
    EXPECT_EQ("cant write outfile\n", limited.out);
    EXPECT_EQ("strip: " + dir / "out.raw" + ": File too large\n", limited.err);
    EXPECT_EQ(1, limited.status);
    EXPECT_TRUE(read_file(dir / "out.raw") == decoded(in).substr(0, limit_kib * 1024));
}

} // namespace
