// The picture through tmux on a pseudo-terminal that the test plays (a played tmux on the PATH says
// what it runs in, with passthrough on, and where the pane stands): each picture whole in one
// passthrough sequence, kitty's chunks together, that moves the outer terminal's cursor to the pane's
// top left corner itself, saved before and restored after, so that the image lands in the pane
// whichever pane is active; where tmux does not say where the pane is, after an erase at the pane's top
// left corner, which makes tmux move the outer cursor there; the next picture the same after a key;
// Return ends with the name line kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/faults/played_terminal.h"
#include "tests/hosts/case_name.h"
#include "tests/hosts/passthrough_body.h"
#include "tests/hosts/played_tmux.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace {

using faults::played_terminal;
using planeview::testing_tmux::played_pane;
using planeview::testing_tmux::played_tmux_script;
using planeview::testing_tmux::unwrapped;
using testing_support::temp_dir;
using testing_support::write_file;

struct through_case {
    const char* what;
    const char* outer;   // the terminal tmux runs in
    const char* answer;  // the outer terminal's answer to the query, before its attributes
    const char* image;   // how the image starts
    const char* pane;    // the played tmux's answer to where the pane is; empty: it does not say
    const char* moved;   // the move to the pane's top left corner on the outer terminal; empty: none
};

void PrintTo(const through_case& c, std::ostream* os) { *os << c.what; }

class picture_through_tmux : public testing::TestWithParam<through_case> {
protected:
    temp_dir dir;
};

constexpr char pane_cleared[] = "\033[H\033[2J";
constexpr char erase_then_wrapped[] = "\033[X\033Ptmux;";
constexpr char wrapped[] = "\033Ptmux;";
constexpr char wrapped_kitty_delete[] = "\033Ptmux;\033\033_Ga=d,d=I,";

std::size_t count(const std::string& text, const std::string& part, std::size_t from, std::size_t to)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part, from); at < to; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_P(picture_through_tmux, each_picture_passes_whole_from_the_panes_top_left)
{
    const through_case& c = GetParam();
    played_terminal terminal(100, 40);
    if (!terminal.ready())
        PLANEVIEW_SKIP("no pseudo-terminal to open");
    terminal.answer = std::string(c.answer) + faults::xterm_attributes;
    write_file(dir / "tmux", played_tmux_script(c.outer, c.pane));
    std::filesystem::permissions(dir / "tmux", std::filesystem::perms::owner_all);
    // The sample's detail makes a kitty image of many chunks.
    std::ifstream sample(PLANEVIEW_SAMPLE, std::ios::binary);
    ASSERT_TRUE(sample) << "cannot read " << PLANEVIEW_SAMPLE;
    const std::string pixels{std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()};
    const std::vector<std::string> names{"camera.raw", "second.raw"};
    std::vector<std::string> args{PLANEVIEW_PATH, "--display=terminal"};
    for (const std::string& name : names) {
        args.push_back(dir / name);
        write_file(args.back(), pixels);
    }
    const std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    terminal.start(args, [&] {
        setenv("TMUX", (dir / "no-server,1,0").c_str(), 1);
        setenv("TMUX_PANE", played_pane, 1);
        setenv("TERM", "tmux-256color", 1);
        setenv("PATH", path.c_str(), 1);
    });

    std::size_t from = 0;
    std::string name_at;  // the cursor's move to the name line
    for (const std::string& name : names) {
        const std::string named = dir / name;  // the name line names the file as given
        ASSERT_TRUE(terminal.pump([&] { return terminal.output.find(named, from) != std::string::npos; }, 20))
            << name << " not shown: " << faults::shown(terminal.output.substr(from, 200));
        const std::string& out = terminal.output;
        const std::size_t name_found = out.find(named, from);
        // Inside the wrapper: the outer cursor saved and moved, the image, the cursor restored.
        const bool moved = *c.moved != '\0';
        const std::string lead = moved ? wrapped : erase_then_wrapped;
        const std::string before = moved ? "\0337" + std::string(c.moved) : "";
        const std::string after = moved ? "\0338" : "";
        std::string before_wrapped;  // with its ESCs doubled
        for (const char b : before)
            before_wrapped += b == '\033' ? std::string(2, b) : std::string(1, b);
        const std::size_t found = out.find(pane_cleared + lead + before_wrapped + "\033" + c.image, from);
        ASSERT_LT(found, name_found) << name << ": no passthrough sequence after the pane is cleared: "
                                     << faults::shown(out.substr(from, 200));
        const std::string body = unwrapped(out, found + std::string(pane_cleared).size() + lead.size());
        ASSERT_TRUE(body.starts_with(before + c.image) && body.ends_with("\033\\" + after))
            << name << ": " << faults::shown(body.substr(0, 60));
        const std::string image = body.substr(before.size(), body.size() - before.size() - after.size());
        EXPECT_EQ(1u, count(out, "\033Ptmux;", found, name_found)) << name << ": the image in more than one piece";
        if (image.starts_with("\033_G")) {
            EXPECT_GT(count(image, "\033_G", 0, image.size()), 1u) << name << ": one chunk shows no wrapping of chunks";
            EXPECT_NE(std::string::npos, image.find("m=0;")) << name << ": not the image's last chunk";
            // The picture before goes first.
            EXPECT_LT(out.find(wrapped_kitty_delete, from), found) << name;
        }
        const std::size_t line_start = out.rfind("\033[", out.rfind(";1H", name_found));
        name_at = out.substr(line_start, name_found + named.size() - line_start);
        from = name_found + named.size();
        terminal.type(name == names.back() ? "\r" : " ");
    }
    const std::optional<faults::played_terminal::result> ended = terminal.finish(20);
    ASSERT_TRUE(ended) << "still running after Return";
    EXPECT_EQ(0, ended->end.status);
    // Through tmux the picture goes at the end and the name line stays: kitty's image deleted, sixels
    // cleared with the screen and the name written again on its line.
    const std::string after = terminal.output.substr(from);
    const std::string farewell = std::string(c.image).starts_with("\033_G")
                                     ? std::string(wrapped_kitty_delete)
                                     : pane_cleared + name_at;
    EXPECT_NE(std::string::npos, after.find(farewell)) << faults::shown(after);
    EXPECT_TRUE(terminal.settings_restored());
}

INSTANTIATE_TEST_SUITE_P(
    terminals, picture_through_tmux,
    testing::Values(through_case{"kitty", "xterm-kitty", "\033_Gi=31;OK\033\\", "\033_Ga=T,", "30 5 on top", "\033[7;31H"},
                    through_case{"sixels", "xterm", "", "\033P0;1;0q", "0 12 off bottom", "\033[13;1H"},
                    through_case{"kitty where tmux does not say", "xterm-kitty", "\033_Gi=31;OK\033\\",
                                 "\033_Ga=T,", "", ""},
                    through_case{"sixels where tmux does not say", "xterm", "", "\033P0;1;0q", "", ""}),
    [](const testing::TestParamInfo<through_case>& info) { return case_name(info.param.what); });

} // namespace
