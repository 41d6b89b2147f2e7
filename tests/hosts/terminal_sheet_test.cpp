// planeview --sheet on the terminal, in each kind of graphics, on a pseudo-terminal that the test plays:
// rows of cells with the names under them, a page at a time with its question, space for the next,
// a key after the last, Return ending at once; the messages after the terminal is given back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/faults/played_terminal.h"
#include "tests/hosts/case_name.h"
#include "tests/hosts/passthrough_body.h"
#include "tests/hosts/played_tmux.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"
#include "tests/viewer/worked_pictures.h"

namespace {

using faults::played_terminal;
using planeview::testing_tmux::played_pane;
using planeview::testing_tmux::played_tmux_script;
using planeview::testing_tmux::unwrapped;
using testing_support::temp_dir;
using testing_support::write_file;

struct graphics_case {
    const char* graphics;
    const char* image;   // what starts one of its images; empty for symbols
    int second_column;   // where the second tile of a row starts: 170 pixels in guessed cells of 10, or
                         // symbols' 20 columns and a gap of 2
    int per_page;        // cells on a page of 100 x 40
};

void PrintTo(const graphics_case& c, std::ostream* os) { *os << c.graphics; }

constexpr char next_question[] = "space: the next page, Return: the end";
constexpr char last_question[] = "the end of the sheet: any key";
// Two pages in every graphics (20 or 16 cells a page on 100 x 40), and enough for three.
constexpr int two_pages = 25;
constexpr int three_pages = 45;

class terminal_sheet : public testing::TestWithParam<graphics_case> {
protected:
    // The program and count pictures, p100.raw on, the last one missing.
    std::vector<std::string> files(int count) const
    {
        std::vector<std::string> names{PLANEVIEW_PATH, "--sheet", "--display=terminal", "--no-limit",
                                       std::string("--graphics=") + GetParam().graphics};
        for (int i = 0; i < count - 1; ++i) {
            names.push_back(dir / planeview::worked::numbered("p", 100 + i, ".raw"));
            write_file(names.back(), planeview::worked::uniform_raw(i * 6));
        }
        names.push_back(dir / "missing.raw");
        return names;
    }

    temp_dir dir;
};

TEST_P(terminal_sheet, shows_a_page_at_a_time_with_the_names_under_the_cells)
{
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    terminal.start(files(two_pages));
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(next_question) != std::string::npos; }, 20))
        << terminal.output.size() << " bytes, no question";
    const std::string first_page = terminal.output;
    EXPECT_NE(std::string::npos, first_page.find("p100.raw"));
    EXPECT_EQ(std::string::npos, first_page.find("p123.raw")) << "the last files wait for the next page";
    const std::string image = GetParam().image;
    if (image.empty()) {
        for (const char* pixels : {"\033_Ga=T", "\033P0;1;0q", "\033]1337;File="})
            EXPECT_EQ(std::string::npos, first_page.find(pixels));
    } else {
        EXPECT_NE(std::string::npos, first_page.find(image));
    }
    // The names stand at their tiles' columns on one line, under the cells.
    const std::size_t name = first_page.find(";1Hp100.raw");
    ASSERT_NE(std::string::npos, name);
    const std::size_t line_start = first_page.rfind("\033[", name);
    const std::string line = first_page.substr(line_start + 2, name - line_start - 2);
    EXPECT_NE(std::string::npos,
              first_page.find("\033[" + line + ";" + std::to_string(GetParam().second_column) + "Hp101.raw"))
        << "p101.raw at line " << line << ", column " << GetParam().second_column;

    terminal.type(" ");
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20))
        << "no end of the sheet";
    const std::string later = terminal.output.substr(first_page.size());
    EXPECT_NE(std::string::npos, later.find("p123.raw"));
    EXPECT_NE(std::string::npos, later.find("missing.raw"));
    EXPECT_NE(std::string::npos, later.find("not read"));
    EXPECT_EQ(std::string::npos, terminal.output.find("missing.raw: No such file"))
        << "no message while the sheet is shown";

    terminal.type("x");
    const auto ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after the last key";
    EXPECT_EQ(1, ended->end.status);
    // What it wrote last may still be on its way when it has ended.
    const std::string summary = "25 files, 1 failed (1 not read); 25 cells shown on the terminal";
    terminal.pump([&] { return terminal.output.find(summary) != std::string::npos; }, 5);
    const std::string after = terminal.output.substr(terminal.output.find(last_question));
    EXPECT_NE(std::string::npos, after.find("missing.raw: No such file or directory"));
    EXPECT_NE(std::string::npos, after.find(summary)) << after;
    EXPECT_TRUE(terminal.settings_restored());
}

TEST_P(terminal_sheet, return_ends_it_at_once_and_counts_the_files_shown)
{
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    std::vector<std::string> args = files(three_pages);
    // A file not read right after the first page: its message and its failure are not the run's.
    const int first_later = GetParam().per_page;
    std::filesystem::remove(args[args.size() - three_pages + first_later]);
    terminal.start(args);
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(next_question) != std::string::npos; }, 20));
    const std::string first_page = terminal.output;
    int shown = 0;
    while (first_page.find(planeview::worked::numbered("p", 100 + shown, ".raw")) != std::string::npos)
        ++shown;
    EXPECT_EQ(GetParam().per_page, shown);
    terminal.type("\r");
    const auto ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after Return";
    EXPECT_EQ(0, ended->end.status) << "no file after the page shown was taken";
    const std::string summary = "planeview: " + std::to_string(shown) + " of 45 files, none failed; " +
                                std::to_string(shown) + " cells shown on the terminal";
    terminal.pump([&] { return terminal.output.find(" cells shown on the terminal") != std::string::npos; }, 5);
    EXPECT_EQ(std::string::npos, terminal.output.find("missing.raw"));
    EXPECT_EQ(std::string::npos, terminal.output.find(planeview::worked::numbered("p", 100 + first_later, ".raw")));
    EXPECT_NE(std::string::npos, terminal.output.find(summary)) << terminal.output.substr(first_page.size());
    EXPECT_TRUE(terminal.settings_restored());
}

INSTANTIATE_TEST_SUITE_P(graphics, terminal_sheet,
                         testing::Values(graphics_case{"kitty", "\033_Ga=T,f=100,", 18, 20},
                                         graphics_case{"sixels", "\033P0;1;0q", 18, 20},
                                         graphics_case{"iterm2", "\033]1337;File=inline=1;", 18, 20},
                                         graphics_case{"symbols", "", 23, 16}),
                         [](const testing::TestParamInfo<graphics_case>& info) {
                             return case_name(info.param.graphics);
                         });

// Where the terminal's cell size comes from, and the tile it makes of the 168 pixels of a cell and its
// margins: the system's pixel size of the text area, else the cell size the terminal answers (CSI 16 t),
// else its text area (CSI 14 t); 10 x 20 only where nothing tells.
struct cell_size_case {
    const char* what;
    unsigned short width, height;  // pixels of the 100 x 40 text area in the system's report; 0: none
    const char* answer;            // before the device attributes
    int tile_columns;
};

void PrintTo(const cell_size_case& c, std::ostream* os) { *os << c.what; }

class terminal_sheet_cells : public testing::TestWithParam<cell_size_case> {
protected:
    temp_dir dir;
};

TEST_P(terminal_sheet_cells, names_take_the_tiles_width_in_the_cells_the_terminal_has)
{
    const cell_size_case& c = GetParam();
    played_terminal terminal(100, 40, c.width, c.height);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    terminal.answer = std::string(c.answer) + faults::xterm_attributes;
    std::vector<std::string> args{PLANEVIEW_PATH, "--sheet", "--display=terminal", "--graphics=kitty"};
    for (int i = 0; i < 2; ++i) {
        args.push_back(dir / planeview::worked::numbered("a_picture_with_a_name_longer_than_any_tile_", i, ".raw"));
        write_file(args.back(), planeview::worked::uniform_raw(40 * i));
    }
    terminal.start(args);
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20));
    // The first name from the first column, the second from the second tile's: each cut to fill all
    // but the last column of its tile, its start and numbered end kept.
    const std::string& out = terminal.output;
    const std::size_t first = out.find(";1Ha_pic");
    ASSERT_NE(std::string::npos, first) << faults::shown(out.substr(out.size() - 300));
    const std::size_t line_start = out.rfind("\033[", first) + 2;
    const std::string_view line = std::string_view(out).substr(line_start, first - line_start);
    const std::size_t name_start = first + 3;
    const std::string_view name = std::string_view(out).substr(name_start, out.find('\033', name_start) - name_start);
    EXPECT_EQ(static_cast<std::size_t>(c.tile_columns - 1), name.size()) << name;
    EXPECT_TRUE(name.ends_with("_0.raw")) << name;
    const std::string second = "\033[" + std::string(line) + ";" + std::to_string(c.tile_columns + 1) + "Ha_pic";
    EXPECT_TRUE(std::string_view(out).substr(name_start + name.size()).starts_with(second))
        << faults::shown(out.substr(first, 120));
    terminal.type("x");
    ASSERT_TRUE(terminal.finish(20)) << "still running after the last key";
}

INSTANTIATE_TEST_SUITE_P(
    sizes, terminal_sheet_cells,
    testing::Values(cell_size_case{"nothing told", 0, 0, "", 17},  // 168 / 10, up
                    cell_size_case{"system pixels", 600, 520, "", 28},
                    cell_size_case{"system pixels before answers", 600, 520, "\033[6;18;9t", 28},
                    cell_size_case{"cell answer", 0, 0, "\033[6;18;9t", 19},
                    cell_size_case{"text area answer", 0, 0, "\033[4;560;800t", 21},
                    cell_size_case{"cell answer no font has", 0, 0, "\033[6;1;1t", 17}),
    [](const testing::TestParamInfo<cell_size_case>& info) { return case_name(info.param.what); });

// The sheet as the terminal in front or through tmux (a played tmux on the PATH says what it runs in,
// with passthrough on, and where the pane stands): each row's image from its first line's first column;
// through tmux that image wrapped whole as one passthrough sequence that moves the outer cursor to that
// place on the outer terminal itself, saved before and restored after, or, where tmux does not say
// where the pane is, after an erase at its place, so that tmux moves the outer cursor there. The names are plain text under the cells. At the end the cursor
// stands under the last row, the question below it erased; through tmux the images go first.
struct through_case {
    const char* what;
    const char* outer;  // the terminal tmux runs in; empty: no tmux
    const char* answer;
    const char* image;     // how each image starts
    const char* farewell;  // what the end writes
    const char* pane = "";  // the played tmux's answer to where the pane is; empty: it does not say
    int pane_row = 0;       // the outer cell of the pane's top left corner, by that answer
    int pane_column = 0;
};

void PrintTo(const through_case& c, std::ostream* os) { *os << c.what; }

class terminal_sheet_through : public testing::TestWithParam<through_case> {
protected:
    temp_dir dir;
};

TEST_P(terminal_sheet_through, rows_land_at_their_lines_and_the_end_comes_under_the_last)
{
    const through_case& c = GetParam();
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    terminal.answer = std::string(c.answer) + faults::xterm_attributes;
    const bool tmux = *c.outer != '\0';
    write_file(dir / "tmux", played_tmux_script(c.outer, c.pane));
    std::filesystem::permissions(dir / "tmux", std::filesystem::perms::owner_all);
    // Two rows of 5 in guessed cells of 10 x 20: the cells from lines 1 and 9, their names on 7 and 15.
    std::vector<std::string> args{PLANEVIEW_PATH, "--sheet", "--display=terminal"};
    for (int i = 0; i < 8; ++i) {
        args.push_back(dir / planeview::worked::numbered("p", 100 + i, ".raw"));
        write_file(args.back(), planeview::worked::uniform_raw(i * 30));
    }
    const std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    terminal.start(args, [&] {
        if (tmux) {
            setenv("TMUX", (dir / "no-server,1,0").c_str(), 1);
            setenv("TMUX_PANE", played_pane, 1);
            setenv("TERM", "tmux-256color", 1);
            setenv("PATH", path.c_str(), 1);
        }
    });
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20))
        << faults::shown(terminal.output.substr(0, 300));
    const std::string out = terminal.output;
    for (const int line : {1, 9}) {
        const std::string place = "\033[" + std::to_string(line) + ";1H";
        const bool moved = c.pane_row > 0;
        const std::string wrapper = !tmux ? "" : moved ? "\033Ptmux;" : "\033[X\033Ptmux;";
        // Inside the wrapper: the outer cursor saved and moved to the row's place, the image, the
        // cursor restored.
        const std::string before = moved ? "\0337\033[" + std::to_string(c.pane_row + line - 1) + ";" +
                                               std::to_string(c.pane_column) + "H"
                                         : "";
        const std::string after = moved ? "\0338" : "";
        const std::size_t found = out.find(place + (tmux ? wrapper : c.image));
        ASSERT_NE(std::string::npos, found) << "no image from line " << line;
        if (!tmux)
            continue;
        const std::string body = unwrapped(out, found + place.size() + wrapper.size());
        ASSERT_TRUE(body.starts_with(before + c.image) && body.ends_with("\033\\" + after))
            << "line " << line << ": " << faults::shown(body.substr(0, 60));
        const std::string image = body.substr(before.size(), body.size() - before.size() - after.size());
        if (image.starts_with("\033_G")) {
            EXPECT_NE(std::string::npos, image.find("m=0;")) << "line " << line << ": not the image's last chunk";
        }
    }
    EXPECT_NE(std::string::npos, out.find("\033[7;1Hp100.raw\033[7;18Hp101.raw"));
    EXPECT_NE(std::string::npos, out.find("\033[15;1Hp105.raw"));
    const std::size_t asked = out.size();
    terminal.type("x");
    ASSERT_TRUE(terminal.finish(20)) << "still running after the last key";
    const std::string summary = "8 cells shown on the terminal";
    terminal.pump([&] { return terminal.output.find(summary) != std::string::npos; }, 5);
    const std::string after = terminal.output.substr(asked);
    const std::size_t farewell = after.find(c.farewell);
    EXPECT_NE(std::string::npos, farewell) << faults::shown(after);
    EXPECT_LT(farewell, after.find(summary)) << faults::shown(after);
    EXPECT_TRUE(terminal.settings_restored());
}

constexpr char kitty_answer[] = "\033_Gi=31;OK\033\\";

INSTANTIATE_TEST_SUITE_P(
    terminals, terminal_sheet_through,
    testing::Values(through_case{"kitty", "", kitty_answer, "\033_Ga=T,", "\033[16;1H\033[J"},
                    through_case{"sixels", "", "", "\033P0;1;0q", "\033[16;1H\033[J"},
                    through_case{"kitty through tmux", "xterm-kitty", kitty_answer, "\033_Ga=T,",
                                 "\033Ptmux;\033\033_Ga=d,d=A,q=2\033\033\\\033\\\033[16;1H\033[J"},
                    through_case{"sixels through tmux", "xterm", "", "\033P0;1;0q",
                                 "\033[H\033[2J\033[7;1Hp100.raw"},
                    through_case{"kitty through tmux in a pane", "xterm-kitty", kitty_answer, "\033_Ga=T,",
                                 "\033Ptmux;\033\033_Ga=d,d=A,q=2\033\033\\\033\\\033[16;1H\033[J", "30 5 on top", 7,
                                 31},
                    through_case{"sixels through tmux in a pane", "xterm", "", "\033P0;1;0q",
                                 "\033[H\033[2J\033[7;1Hp100.raw", "0 12 2 bottom", 13, 1}),
    [](const testing::TestParamInfo<through_case>& info) { return case_name(info.param.what); });

// Starts a kitty sheet of eight uniform pictures, p100.raw to p107.raw, in dir.
void start_eight_cells(played_terminal& terminal, const temp_dir& dir)
{
    std::vector<std::string> args{PLANEVIEW_PATH, "--sheet", "--display=terminal", "--graphics=kitty"};
    for (int i = 0; i < 8; ++i) {
        args.push_back(dir / planeview::worked::numbered("p", 100 + i, ".raw"));
        write_file(args.back(), planeview::worked::uniform_raw(i * 30));
    }
    terminal.start(args);
}

// A resize while the page waits for its key: the page again from the top in rows as wide as the
// terminal now takes (5 across on 100 columns, 3 on 60), the question on its new last line.
TEST(terminal_sheet_resized, lays_the_page_out_again)
{
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    temp_dir dir;
    start_eight_cells(terminal, dir);
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20));
    EXPECT_NE(std::string::npos, terminal.output.find("\033[15;1Hp105.raw"));
    const std::size_t before = terminal.output.size();
    ASSERT_TRUE(terminal.resize(60, 30));
    const std::string again = std::string("\033[30;1H\033[2m") + last_question;
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(again, before) != std::string::npos; }, 20))
        << "no page again after the resize: " << faults::shown(terminal.output.substr(before, 300));
    const std::string redrawn = terminal.output.substr(before);
    EXPECT_NE(std::string::npos, redrawn.find("\033[2J")) << "the old page stays under the new one";
    for (const char* name : {"\033[7;1Hp100.raw", "\033[7;35Hp102.raw", "\033[15;1Hp103.raw", "\033[23;18Hp107.raw"})
        EXPECT_NE(std::string::npos, redrawn.find(name)) << faults::shown(name);
    terminal.type("x");
    const auto ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after the last key";
    EXPECT_EQ(0, ended->end.status);
    terminal.pump([&] { return terminal.output.find("8 cells shown on the terminal") != std::string::npos; }, 5);
    EXPECT_NE(std::string::npos, terminal.output.find("\033[24;1H\033[J", before)) << "the end not under the last row";
    EXPECT_TRUE(terminal.settings_restored());
}

// A terminal made too small for the page while it waits: the cells it no longer holds come on the
// next page, which the question then offers, and none is lost (3 across and two rows on 60 x 18).
TEST(terminal_sheet_resized, smaller_puts_what_no_longer_fits_on_a_next_page)
{
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    temp_dir dir;
    start_eight_cells(terminal, dir);
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20));
    const std::size_t before = terminal.output.size();
    ASSERT_TRUE(terminal.resize(60, 18));
    const std::string asked = std::string("\033[18;1H\033[2m") + next_question;
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(asked, before) != std::string::npos; }, 20))
        << "the smaller page does not offer a next one: " << faults::shown(terminal.output.substr(before, 400));
    const std::string smaller = terminal.output.substr(before);
    EXPECT_NE(std::string::npos, smaller.find("\033[15;35Hp105.raw"));
    EXPECT_EQ(std::string::npos, smaller.find("p106.raw")) << "a cell drawn where the terminal has no room";
    const std::size_t turned = terminal.output.size();
    terminal.type(" ");
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question, turned) != std::string::npos; }, 20))
        << "no last page: " << faults::shown(terminal.output.substr(turned, 400));
    const std::string next = terminal.output.substr(turned);
    EXPECT_NE(std::string::npos, next.find("\033[7;1Hp106.raw")) << faults::shown(next.substr(0, 400));
    EXPECT_NE(std::string::npos, next.find("\033[7;18Hp107.raw"));
    terminal.type("x");
    const auto ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after the last key";
    EXPECT_EQ(0, ended->end.status);
    EXPECT_TRUE(terminal.settings_restored());
}

// Ctrl-C at the question: the run ends by the signal with the page kept, the question erased, the
// cursor under the last row and the terminal's settings back.
TEST(terminal_sheet_interrupted, leaves_the_page_and_the_terminal_as_they_were)
{
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    temp_dir dir;
    start_eight_cells(terminal, dir);
    ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(last_question) != std::string::npos; }, 20));
    ASSERT_TRUE(terminal.raw_now());
    const std::size_t asked = terminal.output.size();
    terminal.type("\003");
    const auto ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after Ctrl-C";
    EXPECT_EQ(SIGINT, ended->end.signal);
    terminal.pump([&] { return terminal.output.find("\033[J", asked) != std::string::npos; }, 5);
    const std::string after = terminal.output.substr(asked);
    EXPECT_TRUE(after.starts_with("\033[16;1H\033[J")) << faults::shown(after);
    EXPECT_EQ(std::string::npos, after.find("\033_Ga=d")) << "the page's images deleted";
    EXPECT_TRUE(terminal.settings_restored());
}

} // namespace
