// The built program's --sheet: each cell against the cell of the file's own --save snapshot, the
// names drawn under them, a failed file's cell and mark, the pages and their names, and what --sheet
// refuses.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet/sheet_page.h"
#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;
using page = sheet_page;

// Runs the program with --sheet and checks the pages it writes down to single pixels. The expected
// cells come from the program's own snapshots: a --batch run saves one PNG for each file it can
// read, cell_from_snapshot() shrinks that to a cell, and region() cuts the matching cell out of
// the sheet at the place sheet_page gives for its slot. The batch run has to come first and use
// the same palette, or there is nothing valid to compare with. Other tests compare whole page
// files between job counts, or only the messages and the status when a page cannot be written or
// the options are refused.
class sheet : public program {
protected:
    // The options go in before the names because the first file name ends them. Unlike view(),
    // this adds neither --display nor --save, so each caller decides where the pages go.
    program_result sheet_run(const std::vector<std::string>& options, const std::vector<std::string>& names) const
    {
        std::vector<std::string> args{PLANEVIEW_PATH, "--sheet"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), names.begin(), names.end());
        return run(args);
    }
};

// Reads three bytes from pixel on, so it suits RGB data and not a gray image with one byte a
// pixel.
bool is(const std::uint8_t* pixel, rgb colour)
{
    return pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b;
}

// The cell computed from a snapshot (gray or RGB), by the rule the sheet states: the rounded mean of
// each 4 x 2 block, the last row of blocks one row high; RGB.
std::vector<std::uint8_t> cell_from_snapshot(const testing_png::image& shot)
{
    // Filled row by row with red, green and blue side by side, the same layout that region()
    // returns, so the two vectors can be compared directly.
    std::vector<std::uint8_t> cell;
    for (int cy = 0; cy < cell_height; ++cy) {
        // A snapshot of 225 rows leaves one row for the last blocks: at cy = 112 this is min(2,
        // 225 - 224) = 1. Without the limit the sum would read a row below the picture.
        const int rows = std::min(2, shot.height - 2 * cy);
        for (int cx = 0; cx < cell_width; ++cx)
            for (int c = 0; c < 3; ++c) {
                // A gray snapshot has a single channel, which is read for all three colours, so
                // the cell comes out as RGB either way.
                int sum = 0;
                for (int y = 2 * cy; y < 2 * cy + rows; ++y)
                    for (int x = 4 * cx; x < 4 * cx + 4; ++x)
                        sum += shot.at(x, y)[shot.channels == 1 ? 0 : c];
                const int n = 4 * rows;
                // Adding half the divisor rounds to the nearest whole number, halves upward,
                // without floating point. With n = 8, a sum of 20 is a mean of 2.5 and gives (40 +
                // 8) / 16 = 3, while 19 gives 46 / 16 = 2.
                cell.push_back(static_cast<std::uint8_t>((2 * sum + n) / (2 * n)));
            }
    }
    return cell;
}

std::vector<std::uint8_t> region(const testing_png::image& sheet_png, int x, int y, int w, int h)
{
    // Each row is copied from the pointer to pixel x up to the pointer to pixel x + w, which is
    // one past the last pixel wanted. This needs the pixels of a row to lie next to each other.
    std::vector<std::uint8_t> out;
    for (int row = y; row < y + h; ++row)
        out.insert(out.end(), sheet_png.at(x, row), sheet_png.at(x + w, row));
    return out;
}

// Pixels of colour in a region of RGB pixels.
int count_of(const std::vector<std::uint8_t>& rgb_pixels, rgb colour)
{
    int n = 0;
    // The bound i + 2 keeps the three-byte read inside the vector, and an empty vector gives 0.
    for (std::size_t i = 0; i + 2 < rgb_pixels.size(); i += 3)
        n += is(&rgb_pixels[i], colour) ? 1 : 0;
    return n;
}

// Slots count from 0 on each page. The position comes from the layout functions of sheet_page, so
// the tests follow a change of layout without new numbers here.
std::vector<std::uint8_t> name_strip(const testing_png::image& sheet_png, int slot)
{
    return region(sheet_png, page::cell_x(slot), page::name_y(slot), cell_width, glyph_box_height);
}

// The line for the mark has its own place apart from the name, so the colours of the two can be
// counted separately.
std::vector<std::uint8_t> mark_strip(const testing_png::image& sheet_png, int slot)
{
    return region(sheet_png, page::cell_x(slot), page::mark_y(slot), cell_width, glyph_box_height);
}

TEST_F(sheet, cells_are_the_snapshots_cells_with_names_and_marks)
{
    const std::string tall = read_file(std::string(SAMPLES_DIR) + "/camera-tall.raw");
    write_file(path("camera.raw"), tall);
    // Every sample moved by half the scale: a picture that differs everywhere.
    std::string shifted = tall;
    // Flipping the top bit moves a sample by 128 and keeps it in range: 0x20 becomes 0xa0 and 0xf0
    // becomes 0x70.
    for (char& c : shifted)
        c = static_cast<char>(c ^ 0x80);
    write_file(path("shifted.raw"), shifted);
    write_file(path("short.raw"), tall.substr(0, 256 * 100 + 17));
    // These 31 bytes are less than one row of 256, and the summary below counts the file as not
    // read, together with the missing one, and not as short.
    write_file(path("notes.raw"), "a text file among the pictures\n");
    const std::vector<std::string> names{std::string(SAMPLES_DIR) + "/astronaut.vis", path("camera.raw"),
                                         path("short.raw"), path("missing.raw"), path("shifted.raw"),
                                         path("notes.raw")};
    // The file's snapshot, as --save names it, or none for a file not read.
    const std::vector<std::string> stems{"astronaut", "camera", "short", "", "shifted", ""};
    for (const char* colours : {"gray", "z100"}) {
        SCOPED_TRACE(colours);
        const std::string palette_option = std::string("--palette=") + colours;
        // Snapshots left from the first palette would push the new ones to numbered names, and the
        // cells would be compared with the wrong colours.
        fs::remove_all(path("out"));
        const program_result saved = run([&] {
            std::vector<std::string> args{PLANEVIEW_PATH, "--batch", palette_option, "--save=" + path("out")};
            args.insert(args.end(), names.begin(), names.end());
            return args;
        }());
        // Status 1 is right here, as three of the files fail. --batch goes on past them, which the
        // test relies on: shifted.raw comes after the missing file and its snapshot is needed.
        ASSERT_EQ(1, saved.status) << saved.err;

        const program_result r = sheet_run({palette_option, "--jobs=3", "--output=" + path("sheet.png")}, names);
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find("missing.raw: No such file or directory")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("short.raw: short file: 100 of 225 rows")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("6 files, 3 failed (2 not read, 1 short); 1 sheet page: " +
                                                path("sheet.png")))
            << r.err;
        // Six files fit on one page, so no second page may appear.
        EXPECT_FALSE(fs::exists(path("sheet-2.png")));

        const testing_png::image sheet_png = testing_png::read_png(path("sheet.png"));
        ASSERT_EQ(page::width, sheet_png.width);
        ASSERT_EQ(page::height, sheet_png.height);
        ASSERT_EQ(3, sheet_png.channels);
        std::vector<std::vector<std::uint8_t>> strips;
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
            SCOPED_TRACE(names[static_cast<std::size_t>(slot)]);
            const auto cell = region(sheet_png, page::cell_x(slot), page::cell_y(slot), cell_width, cell_height);
            const auto mark = mark_strip(sheet_png, slot);
            const std::string& stem = stems[static_cast<std::size_t>(slot)];
            // An empty stem marks a file with no snapshot to compare with, so its cell is judged
            // by its colours alone.
            if (stem.empty()) {
                // A dark cell that says why, and the mark.
                EXPECT_GT(count_of(cell, page::not_read_fill), cell_width * cell_height / 2);
                EXPECT_GT(count_of(cell, page::name_colour), 20);
                EXPECT_GT(count_of(mark, page::not_read_colour), 20);
            } else {
                EXPECT_EQ(cell_from_snapshot(testing_png::read_png(snapshot(stem))), cell);
                // Only the short file's mark line has anything on it, in the mark's colour.
                const int marked = count_of(mark, page::short_colour);
                EXPECT_EQ(static_cast<int>(mark.size() / 3), count_of(mark, page::background) + marked);
                // Comparing the two truth values checks both ways: the short file must have more
                // than 20 mark pixels, and the others must not.
                EXPECT_EQ(stem == "short", marked > 20);
            }
            const auto strip = name_strip(sheet_png, slot);
            EXPECT_GT(count_of(strip, page::name_colour), 30) << "the name is drawn";
            strips.push_back(strip);
        }
        // Each of the 15 pairs must differ; two equal strips would mean that one name was drawn
        // under two cells.
        for (std::size_t i = 0; i < strips.size(); ++i)
            for (std::size_t j = i + 1; j < strips.size(); ++j)
                EXPECT_NE(strips[i], strips[j]) << "the names of files " << i << " and " << j << " draw differently";
        // The tiles after the last are background alone.
        const int empty = static_cast<int>(names.size());
        // With six files in slots 0 to 5, slot 6 is the first one unused.
        const auto blank = region(sheet_png, page::cell_x(empty), page::cell_y(empty), cell_width,
                                  page::tile_height - 2 * page::margin);
        EXPECT_EQ(static_cast<int>(blank.size() / 3), count_of(blank, page::background));
    }
}

TEST_F(sheet, a_page_holds_thirty_cells_and_later_pages_take_numbered_names)
{
    std::vector<std::string> names;
    // One file more than a page holds, so the second page has a single cell. The values i * 8 run
    // from 0 to 240 and stay within a byte.
    for (int i = 0; i < page::tiles + 1; ++i) {
        names.push_back(path(worked::numbered("p", 100 + i, ".raw")));
        write_file(names.back(), worked::uniform_raw(i * 8));
    }
    // One set of snapshots serves all the cases below. The 31 names are more than the 19 a plain
    // run takes; --batch lifts that limit here, and --no-limit is given to the sheet runs.
    std::vector<std::string> batch{PLANEVIEW_PATH, "--batch", "--save=" + path("shots")};
    batch.insert(batch.end(), names.begin(), names.end());
    ASSERT_EQ(0, run(batch).status);
    struct output_case {
        std::string option;
        std::vector<std::string> pages;  // as written, in the test's directory
    };
    // The order matters: the last case expects pages 3 and 4 because the one before it left
    // sheet.png and sheet-2.png in "out". That directory must not be cleared between them.
    const std::vector<output_case> cases{
        {"--output=" + path("s.png"), {"s.png", "s-2.png"}},
        {"--output=" + path("S.PNG"), {"S.PNG", "S-2.PNG"}},
        {"--output=" + path("sheet"), {"sheet", "sheet-2"}},
        // The snapshots' naming: never over a page there already, with or without this run's.
        {"--save=" + path("out"), {"out/sheet.png", "out/sheet-2.png"}},
        {"--save=" + path("out"), {"out/sheet-3.png", "out/sheet-4.png"}},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.option);
        const program_result r = sheet_run({"--no-limit", c.option}, names);
        ASSERT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("31 files, none failed; 2 sheet pages")) << r.err;
        const testing_png::image first = testing_png::read_png(path(c.pages[0]));
        const testing_png::image second = testing_png::read_png(path(c.pages[1]));
        ASSERT_EQ(page::width, second.width);
        ASSERT_EQ(page::height, second.height);
        // The 30th file is the first page's last cell, the 31st the second page's first.
        const auto cell_at = [](const testing_png::image& png, int slot) {
            return region(png, page::cell_x(slot), page::cell_y(slot), cell_width, cell_height);
        };
        // File numbers start at 100, so p129 is the 30th file and belongs in slot 29, the last of
        // the first page; p130 opens the second.
        EXPECT_EQ(cell_from_snapshot(testing_png::read_png(path("shots/p129.png"))), cell_at(first, page::tiles - 1));
        EXPECT_EQ(cell_from_snapshot(testing_png::read_png(path("shots/p130.png"))), cell_at(second, 0));
        // One value fills all three channels, which matches the background only as long as its
        // red, green and blue are equal.
        const std::vector<std::uint8_t> blank(3 * cell_pixels, page::background.r);
        EXPECT_EQ(blank, cell_at(second, 1));
    }
}

TEST_F(sheet, the_pages_are_the_same_for_any_number_of_jobs)
{
    std::vector<std::string> names;
    // 35 pictures and the missing file make 36 names, so the run fills one page and starts a
    // second, with work for several jobs on both.
    for (int i = 0; i < page::tiles + 5; ++i) {
        names.push_back(path(worked::numbered("q", 100 + i, ".raw")));
        // i % 7 == 3 picks files 3, 10, 17, 24 and 31, so the pictures made differently are spread
        // over both pages.
        write_file(names.back(), i % 7 == 3 ? worked::uniform_raw(i * 7, 90) : worked::uniform_raw(i * 7));
    }
    names.push_back(path("missing.raw"));
    std::vector<std::string> pages;
    std::string said;
    for (const char* jobs : {"--jobs=1", "--jobs=7"}) {
        SCOPED_TRACE(jobs);
        // jobs + 2 skips the two dashes, which gives file names such as jobs=1.png, and each job
        // count writes pages of its own.
        const program_result r = sheet_run({"--no-limit", jobs, "--output=" + path(std::string(jobs + 2) + ".png")},
                                           names);
        EXPECT_EQ(1, r.status) << r.err;
        const std::string stem = jobs + 2;
        pages.push_back(read_file(path(stem + ".png")) + read_file(path(stem + "-2.png")));
        // The first pass stores its messages and the second is compared with them, so lines about
        // failed files must come in the same order however the jobs finish.
        if (said.empty())
            said = r.err;
        // The same lines, but for the pages' names in the summary.
        EXPECT_EQ(said.substr(0, said.rfind("sheet pages")), r.err.substr(0, r.err.rfind("sheet pages")));
    }
    // The files are compared byte for byte, so the PNG encoding has to agree too, not just the
    // pixels.
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_F(sheet, a_page_that_cannot_be_written_is_said_and_fails_the_run)
{
    write_file(path("p.raw"), worked::uniform_raw(100));
    const program_result r = sheet_run({"--output=" + path("missing/s.png")}, {path("p.raw")});
    EXPECT_EQ(1, r.status);
    // The file itself counts as not failed, since its picture was read; the status of 1 comes from
    // the page that could not be written.
    EXPECT_EQ("planeview: cannot write sheet page 1: " + path("missing/s.png") +
                  ": No such file or directory\n"
                  "planeview: 1 file, none failed; 0 sheet pages written, 1 not\n",
              r.err);
}

TEST_F(sheet, refuses_what_it_cannot_write)
{
    // A good picture is given to every run, so a refusal can come only from the options.
    write_file(path("p.raw"), worked::uniform_raw(100));
    struct refusal {
        std::vector<std::string> options;
        // Part of the message, searched for anywhere in standard error.
        std::string says;
    };
    const std::vector<refusal> cases{
        {{"--display=none"}, "--sheet with --display=none shows nothing: --output=FILE or --save=DIR writes the sheet"},
        {{"--output=-"}, "--sheet may write several pages: --output needs a file name, not -"},
        {{"--tall", "--output=" + path("s.png")}, "--tall does not go with it"},
        {{"--output=" + path("s.png"), "--save=" + path("out")}, "not to both"},
        {{"--thumbnail=128"}, "--sheet does not go with --thumbnail"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.says);
        const program_result r = sheet_run(c.options, {path("p.raw")});
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
        // A refusal has to come before any output: neither the page nor the save directory may
        // have been created.
        EXPECT_FALSE(fs::exists(path("s.png")));
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

} // namespace
} // namespace planeview
