// The built strip and rawtovis, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/converters/converter_programs.h"

namespace {

using namespace converter_tests;

// The generator is seeded explicitly, so the same n and seed give the same bytes on every run and
// a failure can be repeated. Each byte is the low eight bits of one draw.
std::string random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Gives what a raw image becomes after rawtovis and then strip: the shift down to six bits drops
// the two low bits and the shift back up fills them with zeros, so 0xFF goes through 0x3F to 0xFC.
std::string clear_low_bits(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(static_cast<unsigned char>(c) & 0xFC);
    return s;
}

struct program_case {
    std::string name;  // as the detail lines give it
    std::string program;
    std::string usage;
    // A run that fails at its first read still leaves these bytes in the output, so the failure
    // tests compare against them instead of an empty file.
    std::string written_before_input;  // what the output holds before the first input byte
};

// Found by googletest through argument-dependent lookup; failures then show the program's name
// instead of a dump of the struct.
void PrintTo(const program_case& c, std::ostream* os) { *os << c.name; }

// A detail line on standard error: "PROGRAM: NAME: REASON".
std::string detail(const program_case& c, const std::string& name, const std::string& reason)
{
    return c.name + ": " + name + ": " + reason + "\n";
}

class EitherProgram : public ::testing::TestWithParam<program_case> {};

TEST_P(EitherProgram, WrongArgumentCountGivesUsageAndStatus2)
{
    temp_dir dir;
    // No name, one name and three names. The first element spells out its type because the list's
    // element type cannot be deduced from bare braces alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {dir / "a"}, {dir / "a", dir / "b", dir / "c"}}) {
        std::vector<std::string> argv{GetParam().program};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = run_program(argv);
        EXPECT_EQ(GetParam().usage, r.out);
        EXPECT_EQ(2, r.status);
        EXPECT_FALSE(std::filesystem::exists(dir / "b"));
    }
}

// The input is tried first: when it is missing, the output must not come into being. The second
// half gives a readable input, so only the output's missing parent directory can fail.
TEST_P(EitherProgram, OpenFailures)
{
    temp_dir dir;
    auto r = run_program({GetParam().program, dir / "missing", dir / "out"});
    EXPECT_EQ("Cant Open Input File\n\n", r.out);
    EXPECT_EQ(detail(GetParam(), dir / "missing", "No such file or directory"), r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "file2 created although file1 failed";

    write_file(dir / "in", "\x01\x02");
    r = run_program({GetParam().program, dir / "in", dir / "no-such-dir/out"});
    EXPECT_EQ("Cant Open Output File\n\n", r.out);
    EXPECT_EQ(detail(GetParam(), dir / "no-such-dir/out", "No such file or directory"), r.err);
    EXPECT_EQ(1, r.status);
}

// Opening /dev/full succeeds and writes to it fail with ENOSPC, so this reaches the write error
// path and not the open one.
TEST_P(EitherProgram, FullDeviceIsAWriteFailure)
{
    const auto r = run_program({GetParam().program, std::string(samples) + "/camera-tall.raw", "/dev/full"});
    EXPECT_EQ("cant write outfile\n", r.out);
    EXPECT_EQ(detail(GetParam(), "/dev/full", "No space left on device"), r.err);
    EXPECT_EQ(1, r.status);
}

// A directory can be opened for reading without an error and fails only when read. If the refusal
// waited for that read, an existing output would already be emptied, so both an existing and a new
// name are tried.
TEST_P(EitherProgram, DirectoryAsInputIsRefusedBeforeTheOutputIsOpened)
{
    temp_dir dir;
    write_file(dir / "out", "kept");
    for (const std::string& out : {dir / "out", dir / "new"}) {
        const auto r = run_program({GetParam().program, dir.path(), out});
        EXPECT_EQ("Cant Open Input File\n\n", r.out);
        EXPECT_EQ(detail(GetParam(), dir.path(), "Is a directory"), r.err);
        EXPECT_EQ(1, r.status);
    }
    EXPECT_EQ("kept", read_file(dir / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

// A file that opens but cannot be read: its first read fails with EIO.
const char* const unreadable = "/proc/self/mem";

TEST_P(EitherProgram, ReadErrorIsAReadFailure)
{
    temp_dir dir;
    write_file(dir / "out", "replaced");
    const auto r = run_program({GetParam().program, unreadable, dir / "out"});
    EXPECT_EQ("cant read infile\n", r.out);
    EXPECT_EQ(detail(GetParam(), unreadable, "Input/output error"), r.err);
    EXPECT_EQ(1, r.status);
    // Unlike a refused input, this failure comes after the output was opened, so the old content
    // is gone: strip leaves an empty file, rawtovis its opening "@A".
    EXPECT_EQ(GetParam().written_before_input, read_file(dir / "out"));
}

TEST_P(EitherProgram, SameFileTwiceIsRefusedAndLeftIntact)
{
    temp_dir dir;
    const std::string content = random_bytes(1000, 3);
    write_file(dir / "pic", content);
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink(dir / "pic", dir / "link");
    std::filesystem::create_hard_link(dir / "pic", dir / "hard");
    // The same path, a detour through a subdirectory, a symbolic link and a hard link. Comparing
    // names would catch only the first, and resolving links would still miss the hard link, which
    // is a second name in its own right.
    for (const std::string& second : {dir / "pic", dir / "sub/../pic", dir / "link", dir / "hard"}) {
        const auto r = run_program({GetParam().program, dir / "pic", second});
        EXPECT_EQ("Input And Output Are The Same File\n\n", r.out) << second;
        EXPECT_EQ(detail(GetParam(), second, "the same file as " + dir / "pic"), r.err);
        EXPECT_EQ(1, r.status) << second;
        EXPECT_EQ(content, read_file(dir / "pic")) << second;
    }
    // Read-only, so the refusal cannot depend on opening it for writing.
    ::chmod((dir / "pic").c_str(), 0444);
    const auto r = run_program({GetParam().program, dir / "pic", dir / "link"});
    EXPECT_EQ("Input And Output Are The Same File\n\n", r.out);
}

TEST_P(EitherProgram, StandardStreamsAsFileNames)
{
    temp_dir dir;
    write_file(dir / "in", "\x04\x08\x83");
    // The expected bytes come from the same program run on ordinary files, so this test depends
    // only on how the streams are opened and not on the conversion.
    ASSERT_EQ(0, run_program({GetParam().program, dir / "in", dir / "expected"}).status);
    const auto r = run_program({GetParam().program, "/dev/stdin", "/dev/stdout"}, dir / "in");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(read_file(dir / "expected"), r.out);
}

// Opening a file takes the lowest free descriptor number, so with 0 and 1 closed the input and
// output could land on the standard streams' numbers. Standard output is closed here, so only the
// status and the file's content can be checked.
TEST_P(EitherProgram, ClosedStandardStreamsAreNotTakenByTheFiles)
{
    temp_dir dir;
    // The read failure's message would land in file2 if it took number 1.
    const std::string command = "'" + GetParam().program + "' " + unreadable + " '" + (dir / "out") + "' <&- >&-";
    const auto r = run_program({"/bin/sh", "-c", command});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(GetParam().written_before_input, read_file(dir / "out"));
}

TEST_P(EitherProgram, ExistingOutputIsReplaced)
{
    temp_dir dir;
    write_file(dir / "in", "\x04\x08");
    ASSERT_EQ(0, run_program({GetParam().program, dir / "in", dir / "fresh"}).status);
    // The old content is far longer than the new result of a few bytes, so a tail left behind by
    // overwriting without truncating would show.
    write_file(dir / "out", random_bytes(5000, 9));
    const auto r = run_program({GetParam().program, dir / "in", dir / "out"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(read_file(dir / "fresh"), read_file(dir / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Converters, EitherProgram,
    ::testing::Values(
        program_case{"strip", strip_program,
                     "Usage: strip  file1 file2\n\n\n\t converts Vistrel file1 into raw binary file 2 \n\n", ""},
        program_case{"rawtovis", rawtovis_program,
                     "Usage: rawtovis  file1 file2\n\n\n\t converts raw binary file1 into Vistrel file 2 \n\n", "@A"}),
    [](const auto& info) { return info.param.name; });

struct conversion_case {
    const char* what;
    std::string program;
    // Both byte fields are std::string because the data may hold zero bytes; a literal containing
    // one needs an explicit length, or it would end there.
    std::string in;
    std::string out;
};

void PrintTo(const conversion_case& c, std::ostream* os) { *os << c.what; }

class Conversion : public ::testing::TestWithParam<conversion_case> {};

TEST_P(Conversion, WritesExactBytes)
{
    temp_dir dir;
    write_file(dir / "in", GetParam().in);
    const auto r = run_program({GetParam().program, dir / "in", dir / "out"});
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(GetParam().out, read_file(dir / "out"));
}

// Builds the stream rawtovis should write. Counting from 1 puts a row marker after each full row,
// even the last: 256 samples end in "AB", while 257 have one more sample between the 'A' and the
// 'B'.
std::string rows_of(std::size_t samples_count, char sample)
{
    std::string s = "@A";
    for (std::size_t i = 1; i <= samples_count; ++i) {
        s += sample;
        if (i % 256 == 0)
            s += 'A';
    }
    return s + 'B';
}

// In strip_runs, 0x0A becomes 0x28, 0x84 repeats it four more times, and 0x3F becomes 0xFC. In
// strip_run_first, a run before any sample repeats black, giving three zeros before 0x14. The
// split before "B" in rawtovis_scaling keeps the letter from being read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Files, Conversion,
    ::testing::Values(
        conversion_case{"strip_empty", strip_program, "", ""},
        conversion_case{"strip_markers_only", strip_program, "@AB", ""},
        conversion_case{"strip_runs", strip_program, std::string("\x0A\x84\x3F", 3), "\x28\x28\x28\x28\x28\xFC"},
        conversion_case{"strip_run_first", strip_program, std::string("\x83\x05", 2), std::string("\0\0\0\x14", 4)},
        conversion_case{"rawtovis_empty", rawtovis_program, "", "@AB"},
        conversion_case{"rawtovis_one_row", rawtovis_program, std::string(256, '\x80'), rows_of(256, '\x20')},
        conversion_case{"rawtovis_partial_row", rawtovis_program, std::string(257, '\x80'), rows_of(257, '\x20')},
        conversion_case{"rawtovis_scaling", rawtovis_program, "\xFF\x80\x03", std::string("@A\x3F\x20\x00" "B", 6)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RoundTrip, StripOfRawtovisClearsTheTwoLowBits)
{
    temp_dir dir;
    const std::vector<std::string> raws = {
        read_file(std::string(samples) + "/camera-tall.raw"),
        random_bytes(3 * 1024 * 1024 + 77, 1),  // several blocks and a partial row
        random_bytes(1, 2),
    };
    for (const auto& raw : raws) {
        write_file(dir / "in.raw", raw);
        ASSERT_EQ(0, run_program({rawtovis_program, dir / "in.raw", dir / "out.vis"}).status);
        // A full row takes 257 bytes with its marker, a partial row has no marker, and "@A" and
        // 'B' add three. One raw byte thus gives 4 bytes, and 3 MiB + 77 gives 12288 rows, or
        // 3158096 bytes.
        EXPECT_EQ(257 * (raw.size() / 256) + raw.size() % 256 + 3, read_file(dir / "out.vis").size());
        ASSERT_EQ(0, run_program({strip_program, dir / "out.vis", dir / "back.raw"}).status);
        // Compared inside EXPECT_TRUE so that a mismatch prints the image's size and not megabytes
        // of binary data.
        EXPECT_TRUE(clear_low_bits(raw) == read_file(dir / "back.raw")) << raw.size();
    }
}

// This direction loses nothing, since a six-bit sample shifted up and back down is unchanged. It
// gives identical bytes only for files made of samples and regular markers, because rawtovis
// writes repeated samples out singly and never as run codes.
TEST(RoundTrip, SampleStreamsSurviveStripAndRawtovis)
{
    temp_dir dir;
    for (const char* name : {"camera.vis", "astronaut.vis"}) {
        const std::string vis = std::string(samples) + "/" + name;
        ASSERT_EQ(0, run_program({strip_program, vis, dir / "pic.raw"}).status);
        // 225 full rows of 256 samples, so the last row marker stands directly before the end
        // marker.
        EXPECT_EQ(57600u, read_file(dir / "pic.raw").size());
        ASSERT_EQ(0, run_program({rawtovis_program, dir / "pic.raw", dir / "pic.vis"}).status);
        EXPECT_TRUE(read_file(vis) == read_file(dir / "pic.vis")) << name;
    }
}

} // namespace
