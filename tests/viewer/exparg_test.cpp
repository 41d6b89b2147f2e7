/*
 * Tests how file patterns on a command line become lists of names, with a table of 20 entries and
 * without a limit. Most tests go through expand(), which calls _exparg on its own copy of the
 * arguments, records the entries and the error text, and frees the entries that are not the
 * caller's strings. The patterns run over real files in temporary directories. Matches come in the
 * order the directory gives them, so tests compare them as sets or against listing(), which reads
 * the same directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/viewer/worked_pictures.h"
#include "viewer/exparg.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;
using testing_support::temp_dir;
using testing_support::write_file;

struct expansion {
    // Runs parallel to passed: both have one element per table entry, the program's name included.
    std::vector<std::string> entries;
    std::vector<bool> passed;  // entry is the caller's own argument string, not a copy
    std::string err;
};

expansion expand(std::vector<std::string> arguments)
{
    // Taken by value because _exparg needs writable strings. The pointers lead into this copy,
    // which lives until the function returns, so they can still be compared after the call.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // Goes in as the number of arguments and comes back as the number of entries in the table.
    auto count = static_cast<std::int16_t>(argv.size());
    testing::internal::CaptureStderr();
    char** table = _exparg(&count, argv.data());
    expansion result;
    result.err = testing::internal::GetCapturedStderr();
    for (int i = 0; i < count; ++i) {
        // Compares addresses, not text: a copy that reads the same as an argument still counts as
        // a copy and has to be freed.
        const bool passed = std::find(argv.begin(), argv.end(), table[i]) != argv.end();
        result.entries.emplace_back(table[i]);
        result.passed.push_back(passed);
        if (!passed)
            std::free(table[i]);  // the program keeps its copies; the test does not
    }
    return result;
}

// Names in the order the directory lists them.
std::vector<std::string> listing(const std::string& directory)
{
    // Includes ".", ".." and hidden names, which the callers leave out since patterns do not match
    // them.
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

// a.raw, b.raw, a[1]x.raw, a1x.raw, notes.txt: ordinary files. Left out: .hidden.raw, the directory
// sub.raw (holding inner.raw), a link to it, and a dangling link. link.raw, a link to a.raw, counts.
class fixture_directory : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.raw", "b.raw", "a[1]x.raw", "a1x.raw", "notes.txt", ".hidden.raw"})
            write_file(dir / name, "x");
        fs::create_directory(dir / "sub.raw");
        write_file(dir / "sub.raw/inner.raw", "x");
        // Link targets are resolved from the link's own directory, so the bare names point at the
        // files beside it; "missing" is created nowhere.
        fs::create_symlink("a.raw", dir / "link.raw");
        fs::create_symlink("sub.raw", dir / "dirlink.raw");
        fs::create_symlink("missing", dir / "dangling.raw");
    }
    temp_dir dir;
};

TEST_F(fixture_directory, patterns_list_the_matching_ordinary_files)
{
    // Read as a shell bracket, a[1]* would match a1x.raw; here it must find a[1]x.raw and nothing
    // else.
    const struct {
        const char* pattern;
        std::set<std::string> matches;  // empty: the pattern is passed through
    } cases[] = {
        {"*.raw", {"a.raw", "b.raw", "a[1]x.raw", "a1x.raw", "link.raw"}},
        {"?.raw", {"a.raw", "b.raw"}},
        {"*", {"a.raw", "b.raw", "a[1]x.raw", "a1x.raw", "link.raw", "notes.txt"}},
        {"a[1]*", {"a[1]x.raw"}},  // a bracket is no wildcard
        {"sub.raw/*", {"sub.raw/inner.raw"}},
        {"*.xyz", {}},
        {".h*", {}},        // only hidden matches
        {"*hidden*", {}},
        {"dirlink*", {}},   // only a link to a directory
        {"dangling*", {}},
        {"s*b.raw/inner.raw", {}},  // a wildcard in the directory part
    };
    for (const auto& c : cases) {
        const std::string pattern = dir / c.pattern;
        const expansion e = expand({"planeview", pattern});
        ASSERT_EQ("planeview", e.entries[0]);
        EXPECT_TRUE(e.passed[0]);
        EXPECT_EQ("", e.err) << c.pattern;
        const std::vector<std::string> found(e.entries.begin() + 1, e.entries.end());
        // With no match the caller's own string must come back, so both its text and its address
        // are checked.
        if (c.matches.empty()) {
            EXPECT_EQ(std::vector<std::string>{pattern}, found) << c.pattern;
            EXPECT_TRUE(e.passed.back()) << c.pattern;
            continue;
        }
        std::set<std::string> expected;
        for (const std::string& m : c.matches)
            expected.insert(dir / m);
        EXPECT_EQ(expected, std::set<std::string>(found.begin(), found.end())) << c.pattern;
        // A set hides duplicates, so the count is compared as well to catch a name listed twice.
        EXPECT_EQ(expected.size(), found.size()) << c.pattern;
    }
}

TEST_F(fixture_directory, matches_come_in_directory_order)
{
    const std::string many = dir / "many";
    fs::create_directory(many);
    // Created out of alphabetical order, so that sorting the matches would be likely to show as a
    // difference.
    for (const char* name : {"m.raw", "c.raw", "x.raw", "a.raw", "q.raw", "k.raw", "b.raw"})
        write_file(many + "/" + name, "x");
    std::vector<std::string> expected;
    // Read after the last file is written, and nothing is added before expand() runs, so both
    // passes over the directory see the same order.
    for (const std::string& name : listing(many))
        if (name[0] != '.')
            expected.push_back(std::string(many).append("/").append(name));
    const expansion e = expand({"planeview", many + "/*.raw"});
    EXPECT_EQ(expected, std::vector<std::string>(e.entries.begin() + 1, e.entries.end()));
}

TEST_F(fixture_directory, arguments_without_wildcards_pass_unchanged)
{
    // Without a wildcard neither existence nor kind matters: the missing file and the directory
    // pass just like the ordinary file.
    const expansion e = expand({"./planeview", dir / "a.raw", "no-such-file.raw", dir / "sub.raw"});
    EXPECT_EQ((std::vector<std::string>{"./planeview", dir / "a.raw", "no-such-file.raw", dir / "sub.raw"}),
              e.entries);
    EXPECT_EQ(std::vector<bool>(4, true), e.passed);
}

TEST_F(fixture_directory, drive_and_directory_stay_as_typed)
{
    // 150 characters fit in one file name on usual file systems and make the directory part of the
    // pattern long, which must come back whole before each match.
    const std::string long_name(150, 'l');
    fs::create_directories(dir / ("b:pics/" + long_name));
    for (const char* name : {"CAT.RAW", "DOG.RAW"}) {
        write_file(dir / ("b:pics/" + std::string(name)), "x");
        write_file(dir / ("b:pics/" + long_name + "/" + name), "x");
    }
    const fs::path before = fs::current_path();
    // The patterns have to begin with "b:", so they are relative and need this working directory.
    // It belongs to the whole process and is set back before the checks, so a failed one cannot
    // leave it changed for later tests.
    fs::current_path(dir.path());
    const expansion relative = expand({"planeview", "b:pics/*.RAW"});
    const expansion deep = expand({"planeview", "b:pics/" + long_name + "/*.RAW"});
    const expansion drive_alone = expand({"planeview", "b:*.RAW"});
    fs::current_path(before);

    EXPECT_EQ((std::set<std::string>{"b:pics/CAT.RAW", "b:pics/DOG.RAW"}),
              std::set<std::string>(relative.entries.begin() + 1, relative.entries.end()));
    EXPECT_EQ((std::set<std::string>{"b:pics/" + long_name + "/CAT.RAW", "b:pics/" + long_name + "/DOG.RAW"}),
              std::set<std::string>(deep.entries.begin() + 1, deep.entries.end()));
    // A drive without a directory names no directory on this host: passed through.
    EXPECT_EQ((std::vector<std::string>{"planeview", "b:*.RAW"}), drive_alone.entries);
}

TEST(exparg, holds_at_most_20_entries_and_warns_when_full)
{
    temp_dir dir;
    for (int i = 0; i < 5; ++i)
        write_file(dir / worked::numbered("p", i, ".raw"), "x");
    const std::string pattern = dir / "p*.raw";
    const std::string warning = "\n_exparg error : too many filenames\n";
    // The program's name takes one entry: 18 names make 19 and no warning, while 19 names fill the
    // table and warn although nothing was dropped. With the pattern, 1 + 13 + 5 = 19 stays silent,
    // 1 + 14 + 5 = 20 warns, and 1 + 16 + 5 = 22 is cut to 20.
    const struct {
        int names;          // plain names first
        bool with_pattern;  // then the pattern of 5 matches
        int entries;
        bool warns;
    } cases[] = {
        {18, false, 19, false}, {19, false, 20, true}, {25, false, 20, true},
        {14, true, 20, true},   {13, true, 19, false}, {16, true, 20, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"planeview"};
        for (int i = 0; i < c.names; ++i)
            arguments.push_back(worked::numbered("n", i));
        if (c.with_pattern)
            arguments.push_back(pattern);
        const expansion e = expand(arguments);
        ASSERT_EQ(static_cast<std::size_t>(c.entries), e.entries.size()) << c.names;
        EXPECT_EQ(c.warns ? warning : "", e.err) << c.names;
        // The entries are the arguments in order, as far as they were taken.
        for (int i = 0; i < std::min(c.entries, c.names + 1); ++i)
            EXPECT_EQ(arguments[static_cast<std::size_t>(i)], e.entries[static_cast<std::size_t>(i)]);
        // What follows the plain names must be matches, each beginning with the directory and "p".
        // With 16 names these are entries 17 to 19, so three of the five matches are taken.
        for (std::size_t i = static_cast<std::size_t>(c.names) + 1; i < e.entries.size(); ++i)
            EXPECT_EQ(0u, e.entries[i].rfind(dir / "p", 0)) << e.entries[i];
    }
}

TEST(exparg_unlimited, takes_every_name_and_match_in_order_without_a_warning)
{
    temp_dir dir;
    for (int i = 0; i < 30; ++i)
        write_file(dir / worked::numbered("p", i, ".raw"), "x");
    std::vector<std::string> arguments{"planeview"};
    for (int i = 0; i < 25; ++i)
        arguments.push_back(worked::numbered("n", i));
    arguments.push_back(dir / "p*.raw");
    arguments.emplace_back("last");
    // arguments must not grow from here on, since a reallocation would leave these pointers
    // dangling.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());

    // The last two arguments, the pattern and "last", are left off so that the 30 matches can go
    // in the pattern's place. That makes 1 + 25 + 30 + 1 = 57 entries.
    std::vector<std::string> expected(arguments.begin(), arguments.end() - 2);
    for (const std::string& name : listing(dir.path()))
        if (name[0] != '.')
            expected.push_back(dir / name);
    expected.emplace_back("last");

    testing::internal::CaptureStderr();
    const std::vector<char*> table = exparg_unlimited(argv.size(), argv.data());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    std::vector<std::string> got;
    for (char* entry : table) {
        got.emplace_back(entry);
        if (std::find(argv.begin(), argv.end(), entry) == argv.end())
            std::free(entry);
    }
    EXPECT_EQ(expected, got);
}

TEST(exparg, failed_copy_ends_the_program_with_its_message)
{
    temp_dir dir;
    write_file(dir / "a.raw", "x");
    int err_pipe[2];
    ASSERT_EQ(0, pipe(err_pipe));
    std::fflush(nullptr);  // nothing buffered twice
    // The failure ends the whole process, so it happens in a child whose standard error is read
    // through the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err_pipe[1], STDERR_FILENO);
        std::string name = "planeview";
        std::string pattern = dir / "*.raw";
        char* argv[] = {name.data(), pattern.data()};
        std::int16_t count = 2;
        // An allocator that returns null each time makes the first copy of a match fail.
        exparg_with(&count, argv, [](std::size_t) -> void* { return nullptr; });
        _exit(99);  // not reached
    }
    // While the parent holds a write end, read would not report the end of the data and the loop
    // below would not finish.
    close(err_pipe[1]);
    std::string err;
    char buffer[256];
    for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<std::size_t>(n));
    close(err_pipe[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, so the child cannot block on a full pipe while the
    // parent waits for it.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ("\n_exparg error : no memory for filenames\n", err);
}

} // namespace
} // namespace planeview
