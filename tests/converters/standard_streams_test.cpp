// The converters with standard input and output as their files: messages kept out of the picture
// data, pipelines, and standard streams that were closed at the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/converters/converter_programs.h"

namespace {

using namespace converter_tests;

// text with every "{D}" replaced by the directory.
std::string in_dir(std::string text, const std::string& dir)
{
    for (std::size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}", at + dir.size()))
        text.replace(at, 3, dir);
    return text;
}

// Runs a bash command line, so that a case can redirect or close the program's streams.
testing_support::program_result run_shell(const std::string& command)
{
    return run_program({"/bin/bash", "-c", command});
}

// Input files of every case; each is checked to be unchanged afterwards.
struct fixture {
    temp_dir dir;
    fixture()
    {
        write_file(dir / "pic.vis", "@A\x04\x08\x83" "B");
        write_file(dir / "pic.raw", "\x10\x20\x30");
        write_file(dir / "wide.pgm", "P5 640 1 255\n" + std::string(640, '\x80'));
        write_file(dir / "short.pgm", "P5 256 2 255\n" + std::string(300, '\x80'));
        std::filesystem::create_directory(dir / "sub");
    }
    void expect_inputs_intact() const
    {
        EXPECT_EQ(std::string("@A\x04\x08\x83" "B"), read_file(dir / "pic.vis"));
        EXPECT_EQ("\x10\x20\x30", read_file(dir / "pic.raw"));
        EXPECT_EQ(13u + 640, read_file(dir / "wide.pgm").size());
        EXPECT_EQ(13u + 300, read_file(dir / "short.pgm").size());
    }
};

struct stream_case {
    const char* name;
    std::string program;
    std::string arguments;  // and redirections; {D} is the fixture directory
    std::string out;        // all that standard output receives
    std::string err;        // all that standard error receives
};

void PrintTo(const stream_case& c, std::ostream* os) { *os << c.name; }

class standard_stream_failure : public testing::TestWithParam<stream_case> {};

TEST_P(standard_stream_failure, status_1_and_messages_only_where_the_picture_is_not)
{
    const fixture f;
    const stream_case& c = GetParam();
    const auto r = run_shell("'" + c.program + "' " + in_dir(c.arguments, f.dir.path()));
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(in_dir(c.out, f.dir.path()), r.out);
    EXPECT_EQ(in_dir(c.err, f.dir.path()), r.err);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "out")) << "an output file was created";
    f.expect_inputs_intact();
}

// file2 is standard output: the fixed message goes to standard error, before the detail line.
INSTANTIATE_TEST_SUITE_P(
    output_is_standard_output, standard_stream_failure,
    testing::Values(
        stream_case{"strip_missing_input", strip_program, "{D}/missing /dev/stdout", "",
                    "Cant Open Input File\n\nstrip: {D}/missing: No such file or directory\n"},
        stream_case{"rawtovis_missing_input_fd_1", rawtovis_program, "{D}/missing /dev/fd/1", "",
                    "Cant Open Input File\n\nrawtovis: {D}/missing: No such file or directory\n"},
        stream_case{"strip_directory", strip_program, "{D}/sub /dev/stdout", "",
                    "Cant Open Input File\n\nstrip: {D}/sub: Is a directory\n"},
        stream_case{"rawtovis_directory", rawtovis_program, "{D}/sub /dev/stdout", "",
                    "Cant Open Input File\n\nrawtovis: {D}/sub: Is a directory\n"},
        stream_case{"strip_read_failure", strip_program, "/proc/self/mem /dev/stdout", "",
                    "cant read infile\nstrip: /proc/self/mem: Input/output error\n"},
        stream_case{"rawtovis_read_failure", rawtovis_program, "/proc/self/mem /dev/stdout", "@A",
                    "cant read infile\nrawtovis: /proc/self/mem: Input/output error\n"},
        stream_case{"strip_into_its_input", strip_program, "{D}/pic.vis /dev/stdout >>{D}/pic.vis", "",
                    "Input And Output Are The Same File\n\nstrip: /dev/stdout: the same file as {D}/pic.vis\n"},
        stream_case{"rawtovis_into_its_input", rawtovis_program, "{D}/pic.raw /dev/fd/1 >>{D}/pic.raw", "",
                    "Input And Output Are The Same File\n\nrawtovis: /dev/fd/1: the same file as {D}/pic.raw\n"},
        // Standard output redirected to the file that file2 names: the file shows what it received.
        stream_case{"strip_output_by_its_path", strip_program, "{D}/missing {D}/got >{D}/got; s=$?; cat {D}/got; exit $s", "",
                    "Cant Open Input File\n\nstrip: {D}/missing: No such file or directory\n"},
        stream_case{"rawtovis_wide_graymap", rawtovis_program, "{D}/wide.pgm /dev/stdout", "",
                    "Cant Open Input File\n\nrawtovis: {D}/wide.pgm: width 640, not 256\n"},
        stream_case{"rawtovis_short_graymap", rawtovis_program, "{D}/short.pgm /dev/stdout",
                    "@A" + std::string(256, '\x20') + "A" + std::string(44, '\x20') + "B",
                    "cant read infile\nrawtovis: {D}/short.pgm: the file ends after 300 of the 512 samples its "
                    "header gives\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// file2 is standard error: the detail line goes to standard output, after the fixed text; when both
// streams are file2, no message is written at all.
INSTANTIATE_TEST_SUITE_P(
    output_is_standard_error, standard_stream_failure,
    testing::Values(
        stream_case{"strip_missing_input", strip_program, "{D}/missing /dev/stderr",
                    "Cant Open Input File\n\nstrip: {D}/missing: No such file or directory\n", ""},
        stream_case{"rawtovis_wide_graymap_fd_2", rawtovis_program, "{D}/wide.pgm /dev/fd/2",
                    "Cant Open Input File\n\nrawtovis: {D}/wide.pgm: width 640, not 256\n", ""},
        stream_case{"rawtovis_read_failure_both", rawtovis_program, "/proc/self/mem /dev/stdout 2>&1", "@A", ""},
        // Both streams a regular file, the one file2 names: status 1 is the only word of the failure.
        stream_case{"strip_both_the_output_file", strip_program,
                    "{D}/missing /dev/stdout >{D}/got 2>&1; s=$?; cat {D}/got; exit $s", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream closed at the start cannot be reached by its name: an open failure, never /dev/null.
INSTANTIATE_TEST_SUITE_P(
    closed_at_start, standard_stream_failure,
    testing::Values(
        stream_case{"strip_stdout", strip_program, "{D}/pic.vis /dev/stdout >&-", "",
                    "Cant Open Output File\n\nstrip: /dev/stdout: standard output is closed\n"},
        stream_case{"rawtovis_fd_1", rawtovis_program, "{D}/pic.raw /dev/fd/1 >&-", "",
                    "Cant Open Output File\n\nrawtovis: /dev/fd/1: standard output is closed\n"},
        stream_case{"strip_stdout_by_proc", strip_program, "{D}/pic.vis /proc/self/fd/1 >&-", "",
                    "Cant Open Output File\n\nstrip: /proc/self/fd/1: standard output is closed\n"},
        stream_case{"strip_stdin", strip_program, "/dev/stdin {D}/out <&-", "Cant Open Input File\n\n",
                    "strip: /dev/stdin: standard input is closed\n"},
        stream_case{"rawtovis_fd_0", rawtovis_program, "/dev/fd/0 {D}/out <&-", "Cant Open Input File\n\n",
                    "rawtovis: /dev/fd/0: standard input is closed\n"},
        stream_case{"strip_stdin_both_closed", strip_program, "/dev/stdin {D}/out <&- >&-", "",
                    "strip: /dev/stdin: standard input is closed\n"},
        stream_case{"rawtovis_stderr", rawtovis_program, "{D}/pic.raw /dev/stderr 2>&-",
                    "Cant Open Output File\n\nrawtovis: /dev/stderr: standard error is closed\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(pipeline, equals_the_file_route)
{
    temp_dir dir;
    // A stream with runs, markers past the end marker and a partial last row, besides the samples.
    std::string runs = "@A";
    for (int i = 0; i < 5000; ++i)
        runs += static_cast<char>(i % 7 == 0 ? 0x80 + i % 128 : i % 64);
    write_file(dir / "runs.vis", runs + "B\x01\x02");
    for (const std::string& vis : {std::string(samples) + "/camera.vis", std::string(samples) + "/astronaut.vis", dir / "runs.vis"}) {
        ASSERT_EQ(0, run_program({strip_program, vis, dir / "route.raw"}).status);
        ASSERT_EQ(0, run_program({rawtovis_program, dir / "route.raw", dir / "route.vis"}).status);
        std::string command = "cat '" + vis + "' | '";
        command += strip_program;
        command += "' /dev/stdin /dev/stdout | '";
        command += rawtovis_program;
        command += "' /dev/stdin /dev/stdout; echo \"${PIPESTATUS[*]}\" >&2";
        const auto r = run_shell(command);
        EXPECT_EQ("0 0 0\n", r.err) << vis;
        EXPECT_TRUE(read_file(dir / "route.vis") == r.out) << vis;
    }
}

} // namespace
