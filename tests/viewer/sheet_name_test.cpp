// The names under a sheet's cells and the names of its pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/sheet_name.h"
#include "viewer/sheet_run.h"

namespace planeview {
namespace {

TEST(sheet_name, base_name_escaped_ascii_and_cut_in_the_middle)
{
    struct name_case {
        std::string path;
        std::string shown;
    };
    const std::vector<name_case> cases{
        {"pics/2026/cat.raw", "cat.raw"},
        {"cat.raw", "cat.raw"},
        {"dir/", "dir/"},
        {"a\x1b[2Jb.raw", "a\\e[2Jb.raw"},          // a control escaped as in the messages
        {"line\nbreak.raw", "line\\nbreak.raw"},
        {"caf\xc3\xa9 \xe2\x82\xac.raw", "caf? ?.raw"},  // one '?' a character beyond ASCII
        {"\xff.raw", "\\xff.raw"},                 // a byte of no character, escaped
        {"scan_of_the_box_from_the_attic_0001.vis", "scan_of_the_...ic_0001.vis"},
        {"exactly_twenty_six_chars.x", "exactly_twenty_six_chars.x"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string shown = sheet_name(c.path, 26);
        EXPECT_EQ(c.shown, shown);
        EXPECT_LE(shown.size(), 26u);
    }
}

TEST(sheet_page_name, the_first_page_as_given_then_numbered_before_png)
{
    struct page_case {
        std::string file;
        int page;
        std::string name;
    };
    const std::vector<page_case> cases{
        {"box.png", 1, "box.png"},   {"box.png", 2, "box-2.png"},     {"out/Box.PNG", 12, "out/Box-12.PNG"},
        {"sheet", 3, "sheet-3"},     {"dir.png/sheet", 2, "dir.png/sheet-2"}, {".png", 2, ".png-2"},
    };
    for (const page_case& c : cases)
        EXPECT_EQ(c.name, sheet_page_name(c.file, c.page)) << c.file << " page " << c.page;
}

} // namespace
} // namespace planeview
