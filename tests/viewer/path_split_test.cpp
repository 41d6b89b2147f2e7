/*
 * Checks how split_path cuts an argument into drive, directory and name, and when it reports a
 * wildcard: a table covers the short forms, a separate test a directory of hundreds of characters.
 * In each case the three parts joined give the argument back, separators included.
 */
#include <gtest/gtest.h>

#include <string>

#include "viewer/path_split.h"

namespace planeview {
namespace {

TEST(split_path, parts_and_wildcard_flag)
{
    const struct {
        const char* argument;
        // One letter and its colon at the very start: "b:" for b:*.raw, but empty for ab:c*.raw
        // and for a lone colon.
        const char* drive;
        // Ends with the last separator of either kind, so pics\sub/c* gives pics\sub/ and a name
        // without one gives "".
        const char* directory;
        const char* name;
        bool wildcard;
    } cases[] = {
        {"cat.raw", "", "", "cat.raw", false},
        {"*.raw", "", "", "*.raw", true},
        {"ca?.raw", "", "", "ca?.raw", true},
        {"b:\\pics\\*.raw", "b:", "\\pics\\", "*.raw", true},
        {"b:*.raw", "b:", "", "*.raw", true},
        {"pics/sub/cat.raw", "", "pics/sub/", "cat.raw", false},
        {"pics\\sub/c*", "", "pics\\sub/", "c*", true},
        {"/abs/dir/", "", "/abs/dir/", "", false},
        // Wildcards before the last separator do not count.
        {"p*cs/cat.raw", "", "p*cs/", "cat.raw", false},
        {"a:?/x", "a:", "?/", "x", false},
        // A colon elsewhere is an ordinary character.
        {"ab:c*.raw", "", "", "ab:c*.raw", true},
        {"dir/x:y.raw", "", "dir/", "x:y.raw", false},
        {":", "", "", ":", false},
        {"x:", "x:", "", "", false},
        {"", "", "", "", false},
    };
    for (const auto& c : cases) {
        const path_parts parts = split_path(c.argument);
        EXPECT_EQ(c.drive, parts.drive) << c.argument;
        EXPECT_EQ(c.directory, parts.directory) << c.argument;
        EXPECT_EQ(c.name, parts.name) << c.argument;
        EXPECT_EQ(c.wildcard, parts.wildcard) << c.argument;
    }
}

TEST(split_path, keeps_long_directories_whole)
{
    const std::string directory = "d:" + std::string(200, 'x') + "/" + std::string(100, 'y') + "/";
    const std::string argument = directory + "*.raw";
    const path_parts parts = split_path(argument);
    EXPECT_EQ("d:", parts.drive);
    // Without the drive's two characters, 302 remain: 200 + 1 + 100 + 1.
    EXPECT_EQ(directory.substr(2), parts.directory);
    EXPECT_EQ("*.raw", parts.name);
    EXPECT_TRUE(parts.wildcard);
}

} // namespace
} // namespace planeview
