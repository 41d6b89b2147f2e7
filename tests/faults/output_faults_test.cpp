// The built programs when their output cannot be written: standard output on a full device or a pipe
// whose reader has gone, a file that reaches the size limit, a snapshot directory without write
// permission. Each ends with a failure status, never hangs, and leaves what existed before as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pgm/pgm_header.h"
#include "tests/faults/child.h"
#include "tests/faults/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::temp_dir;
using testing_support::write_file;

using testing_support::sorted_names;

// ---- standard output that cannot be written

enum class broken_output { full_device, closed_pipe, closed_pipe_sigpipe_ignored };

struct stdout_case {
    const char* name;
    std::vector<std::string> args;  // after the program
    std::string program;
    int status;       // when the failed write is seen as an error (no SIGPIPE)
    std::string err;  // standard error, REASON standing for the failed write's reason
};

struct stdout_param {
    stdout_case c;
    broken_output how;
};

void PrintTo(const stdout_param& p, std::ostream* os) { *os << p.c.name; }

class broken_stdout : public testing::TestWithParam<stdout_param> {};

TEST_P(broken_stdout, ends_with_a_failure_and_does_not_hang)
{
    const stdout_case& c = GetParam().c;
    const broken_output how = GetParam().how;
    temp_dir dir;
    write_picture(dir / "pic.raw");
    std::vector<std::string> args{c.program};
    for (const std::string& a : c.args)
        args.push_back(a == "PIC" ? dir / "pic.raw" : a);

    int out_pipe[2];
    ASSERT_EQ(0, pipe(out_pipe));
    // The reader goes away before the fork, so the pipe has no reader whenever the program writes.
    close(out_pipe[0]);
    const std::string err_path = dir / "stderr";
    const pid_t pid = start(args, [&] {
        const int out = how == broken_output::full_device ? open("/dev/full", O_WRONLY) : out_pipe[1];
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        // Ignored stays ignored across exec: the program then sees EPIPE instead of dying.
        signal(SIGPIPE, how == broken_output::closed_pipe_sigpipe_ignored ? SIG_IGN : SIG_DFL);
    });
    close(out_pipe[1]);
    const std::optional<ending> end = wait_for(pid, 30);
    ASSERT_TRUE(end) << "the program hung";

    if (how == broken_output::closed_pipe) {
        EXPECT_EQ(SIGPIPE, end->signal) << "a write into a closed pipe should end the program with SIGPIPE";
        return;
    }
    EXPECT_EQ(0, end->signal) << strsignal(end->signal);
    EXPECT_EQ(c.status, end->status);
    std::string expected = c.err;
    if (const std::size_t at = expected.find("REASON"); at != std::string::npos)
        expected.replace(at, 6, std::strerror(how == broken_output::full_device ? ENOSPC : EPIPE));
    EXPECT_EQ(expected, read_file(err_path));
}

std::vector<stdout_param> stdout_params()
{
    const std::string raw = sample("camera-tall.raw");
    const std::string vis = sample("camera.vis");
    const std::string planeview_lost = "planeview: cannot write standard output: REASON\n";
    const std::vector<stdout_case> cases = {
        {"strip_usage", {}, strip_program, 2, ""},
        {"rawtovis_usage", {}, rawtovis_program, 2, ""},
        // --help and --version are output of their own: lost, they are no success.
        {"strip_help", {"--help"}, strip_program, 1, "strip: standard output: REASON\n"},
        {"rawtovis_version", {"--version"}, rawtovis_program, 1, "rawtovis: standard output: REASON\n"},
        // The picture itself goes to standard output, so "cant write outfile" goes to standard error.
        {"strip_to_stdout", {vis, "/dev/stdout"}, strip_program, 1, "cant write outfile\nstrip: /dev/stdout: REASON\n"},
        {"rawtovis_to_stdout", {raw, "/dev/stdout"}, rawtovis_program, 1,
         "cant write outfile\nrawtovis: /dev/stdout: REASON\n"},
        // The fixed message is lost with standard output; the detail line is not.
        {"strip_open_failure", {"/nonexistent/in", "/dev/null"}, strip_program, 1,
         "strip: /nonexistent/in: No such file or directory\n"},
        // planeview tells on standard error that its output was lost; a lost --help is no success.
        {"planeview_usage", {}, planeview_program, 2, planeview_lost},
        {"planeview_help", {"--help"}, planeview_program, 1, planeview_lost},
        {"planeview_version", {"--version"}, planeview_program, 1, planeview_lost},
        // The open failure's own line names the file and the reason.
        {"planeview_open_failure", {"--display=none", "/nonexistent.raw"}, planeview_program, 1,
         "planeview: /nonexistent.raw: No such file or directory\n" + planeview_lost},
    };
    std::vector<stdout_param> params;
    for (const auto& c : cases)
        for (const auto how : {broken_output::full_device, broken_output::closed_pipe,
                               broken_output::closed_pipe_sigpipe_ignored})
            params.push_back({c, how});
    return params;
}

std::string stdout_case_name(const testing::TestParamInfo<stdout_param>& info)
{
    static const char* const how[] = {"full_device", "closed_pipe", "closed_pipe_sigpipe_ignored"};
    return std::string(info.param.c.name) + "_" + how[static_cast<int>(info.param.how)];
}

INSTANTIATE_TEST_SUITE_P(programs, broken_stdout, testing::ValuesIn(stdout_params()), stdout_case_name);

// ---- a file that reaches the size limit midway (short writes, then EFBIG)

struct limited_run {
    ending end;
    std::string out;
    std::string err;
};

// Runs args with the file size limit at limit bytes and SIGXFSZ ignored, so that writes fail as on a
// full disk (a short write, then an error) instead of ending the program. Output and errors go to
// files in dir, which the limit does not reach: they are opened before it is set and stay small.
limited_run run_limited(const std::vector<std::string>& args, rlim_t limit, const temp_dir& dir)
{
    const std::string out_path = dir / "stdout";
    const std::string err_path = dir / "stderr";
    const pid_t pid = start(args, [&] {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
            _exit(127);
    });
    const std::optional<ending> end = wait_for(pid, 60);
    if (!end)
        return {{-1, SIGKILL}, "", "hung"};
    return {*end, read_file(out_path), read_file(err_path)};
}

struct size_limit_case {
    const char* name;
    std::string program;
    std::string input;
    rlim_t limit;
};

void PrintTo(const size_limit_case& c, std::ostream* os) { *os << c.name; }

class size_limit : public testing::TestWithParam<size_limit_case> {};

TEST_P(size_limit, converter_reports_the_failed_write_and_keeps_what_was_written)
{
    const auto& c = GetParam();
    temp_dir dir;
    ASSERT_EQ(0, run_program({c.program, c.input, dir / "whole"}).status);
    const std::string whole = read_file(dir / "whole");
    ASSERT_GT(whole.size(), c.limit) << "the input is too small to reach the limit";

    const limited_run r = run_limited({c.program, c.input, dir / "cut"}, c.limit, dir);
    EXPECT_EQ(0, r.end.signal);
    EXPECT_EQ(1, r.end.status);
    EXPECT_EQ("cant write outfile\n", r.out);
    EXPECT_EQ(fs::path(c.program).filename().string() + ": " + dir / "cut" + ": " + std::strerror(EFBIG) + "\n", r.err);
    // Every byte up to the limit was written, and written right.
    EXPECT_EQ(whole.substr(0, c.limit), read_file(dir / "cut"));
}

INSTANTIATE_TEST_SUITE_P(
    converters, size_limit,
    testing::Values(
        // Limits inside the first and inside a later write unit of 64 KiB.
        size_limit_case{"strip_early", strip_program, sample("camera.vis"), 1000},
        size_limit_case{"strip_late", strip_program, sample("camera.vis"), 40000},
        size_limit_case{"rawtovis_early", rawtovis_program, sample("camera-tall.raw"), 5000},
        size_limit_case{"rawtovis_late", rawtovis_program, sample("camera-tall.raw"), 70000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(size_limit_graymap, strip_counts_the_rows_that_reached_the_file)
{
    temp_dir dir;
    ASSERT_EQ(0, run_program({strip_program, sample("camera.vis"), dir / "whole.raw"}).status);
    const std::string whole = read_file(dir / "whole.raw");
    const rlim_t limit = 40000;
    const limited_run r = run_limited({strip_program, sample("camera.vis"), dir / "cut.pgm"}, limit, dir);
    EXPECT_EQ(0, r.end.signal);
    EXPECT_EQ(1, r.end.status);
    EXPECT_EQ("cant write outfile\n", r.out);
    const std::string cut = read_file(dir / "cut.pgm");
    ASSERT_EQ(limit, cut.size());
    // The header, rewritten in place, gives the whole rows written; the partial row after them stays.
    const std::size_t header = planeview::pgm::fixed_header_size;
    EXPECT_EQ(planeview::pgm::format_header((limit - header) / 256), cut.substr(0, header));
    EXPECT_TRUE(whole.substr(0, limit - header) == cut.substr(header));
}

TEST(size_limit_snapshot, planeview_reports_it_and_leaves_no_partial_file)
{
    temp_dir dir;
    write_picture(dir / "pic.raw");
    fs::create_directory(dir / "shots");
    write_file(dir / "shots/earlier.png", "earlier");
    const limited_run r =
        run_limited({planeview_program, "--display=none", "--save=" + dir / "shots", dir / "pic.raw"}, 2000, dir);
    EXPECT_EQ(0, r.end.signal);
    EXPECT_EQ(1, r.end.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("planeview: cannot save snapshot " + dir / "shots/pic.png" + ": " + std::strerror(EFBIG) + "\n", r.err);
    EXPECT_EQ((std::vector<std::string>{"earlier.png"}), sorted_names(dir / "shots")) << "a partial snapshot was left";
    EXPECT_EQ("earlier", read_file(dir / "shots/earlier.png"));
}

// A thumbnail whose write fails midway leaves its output as it was: an earlier thumbnail whole, or
// the empty file that a thumbnail service made for it (and reads through its own descriptor) empty,
// and no temporary file beside it.
TEST(size_limit_thumbnail, planeview_reports_it_and_leaves_the_output_as_it_was)
{
    const rlim_t limit = 2000;
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier thumbnail" : "into an empty file");
        temp_dir dir;
        write_picture(dir / "pic.raw");
        fs::create_directory(dir / "thumbs");
        const std::string out = dir / "thumbs/pic.png";
        ASSERT_EQ(0, run_program({planeview_program, "--thumbnail=256", dir / "pic.raw", out}).status);
        ASSERT_GT(fs::file_size(out), limit) << "the thumbnail is too small to reach the limit";
        if (earlier)
            ASSERT_EQ(0, run_program({planeview_program, "--thumbnail=256", sample("astronaut.vis"), out}).status);
        else
            write_file(out, "");
        const std::string before = read_file(out);
        struct stat was {};
        ASSERT_EQ(0, stat(out.c_str(), &was));

        const limited_run r = run_limited({planeview_program, "--thumbnail=256", dir / "pic.raw", out}, limit, dir);
        EXPECT_EQ(0, r.end.signal);
        EXPECT_EQ(1, r.end.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("planeview: cannot write thumbnail " + out + ": " + std::strerror(EFBIG) + "\n", r.err);
        EXPECT_EQ((std::vector<std::string>{"pic.png"}), sorted_names(dir / "thumbs")) << "a temporary was left";
        EXPECT_TRUE(before == read_file(out)) << "the output holds " << fs::file_size(out) << " bytes";
        struct stat is {};
        ASSERT_EQ(0, stat(out.c_str(), &is));
        EXPECT_EQ(was.st_ino, is.st_ino);
    }
}

// ---- a picture whose snapshot would have its own name

TEST(snapshot_of_itself, picture_in_the_save_directory_is_never_overwritten)
{
    temp_dir dir;
    fs::create_directory(dir / "shots");
    write_picture(dir / "shots/pic.png");  // raw samples, whatever the name says
    const std::string picture = read_file(dir / "shots/pic.png");
    const auto r = run_program({planeview_program, "--display=none", "--save=" + dir / "shots", dir / "shots/pic.png"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(picture, read_file(dir / "shots/pic.png"));
    EXPECT_EQ((std::vector<std::string>{"pic-2.png", "pic.png"}), sorted_names(dir / "shots"));
}

// ---- a snapshot directory that the user may not write

// The command line that runs args as an unprivileged user: as it is for an ordinary user, through
// setpriv as nobody for root (whom permissions do not stop). Empty, with the reason, when neither works.
std::vector<std::string> unprivileged(const std::vector<std::string>& args, std::string& why_not)
{
    if (geteuid() != 0)
        return args;
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        why_not = "running as root and /usr/bin/setpriv (util-linux) is missing to drop to nobody";
        return {};
    }
    if (!getpwnam("nobody")) {
        why_not = "running as root and there is no user nobody to drop to";
        return {};
    }
    std::vector<std::string> command{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

struct unwritable_case {
    const char* name;
    std::string save;      // the --save directory, under the test's directory
    std::string snapshot;  // the file named in the message
};

void PrintTo(const unwritable_case& c, std::ostream* os) { *os << c.name; }

class unwritable_directory : public testing::TestWithParam<unwritable_case> {};

TEST_P(unwritable_directory, snapshot_failure_names_the_file_and_changes_nothing)
{
    const auto& c = GetParam();
    temp_dir dir;
    // Readable by all, so that the dropped user reaches the picture; the snapshot directory is not
    // writable by anyone but root.
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
    write_picture(dir / "pic.raw");
    fs::create_directory(dir / "locked");
    write_file(dir / "locked/earlier.png", "earlier");
    ASSERT_EQ(0, chmod((dir / "locked/earlier.png").c_str(), 0644));
    ASSERT_EQ(0, chmod((dir / "locked").c_str(), 0555));

    std::string why_not;
    const auto command = unprivileged({planeview_program, "--display=none", "--save=" + dir / c.save, dir / "pic.raw"}, why_not);
    if (command.empty())
        PLANEVIEW_SKIP(why_not);
    // The build may lie below a directory that other users cannot enter (a home directory, say).
    const auto probe = run_program(unprivileged({planeview_program, "--version"}, why_not));
    if (probe.status != 0)
        PLANEVIEW_SKIP("the unprivileged user cannot run " << planeview_program << ": " << probe.err);
    const auto r = run_program(command);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("planeview: cannot save snapshot " + dir / c.snapshot + ": " + std::strerror(EACCES) + "\n", r.err);
    EXPECT_EQ((std::vector<std::string>{"earlier.png"}), sorted_names(dir / "locked"));
    EXPECT_EQ("earlier", read_file(dir / "locked/earlier.png"));
    chmod((dir / "locked").c_str(), 0755);  // so that the directory can be removed
}

INSTANTIATE_TEST_SUITE_P(
    planeview, unwritable_directory,
    testing::Values(unwritable_case{"existing", "locked", "locked/pic.png"},
                    unwritable_case{"to_be_created_inside", "locked/new", "locked/new/pic.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// planeview --version >&-: what the options print goes nowhere, and the status says so.
TEST(closed_stdout, help_version_and_usage_fail)
{
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {{{"--version"}, 1}, {{"--help"}, 1}, {{}, 2}};
    temp_dir dir;
    for (const auto& c : cases) {
        std::vector<std::string> args{planeview_program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string err_path = dir / "stderr";
        const pid_t pid = start(args, [&] {
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0)
                _exit(127);
            close(err);
            close(1);
        });
        const std::optional<ending> end = wait_for(pid, 30);
        ASSERT_TRUE(end) << "the program hung";
        EXPECT_EQ(c.status, end->status) << args.size();
        EXPECT_EQ("planeview: cannot write standard output: Bad file descriptor\n", read_file(err_path)) << args.size();
    }
}

} // namespace
} // namespace faults
