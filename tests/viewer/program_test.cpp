// The built program, run as a user would with --display=none and --save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/snapshot/png_reader.h"
#include "tests/support/run_program.h"
#include "tests/viewer/program_fixture.h"
#include "tests/viewer/worked_pictures.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

// Pictures are written into the fixture's temporary directory, the built program runs on them as a
// separate process, and its exit status, both output streams and the names found in "out" are
// compared with what a user should get. view() supplies --display=none and --save=out, while run()
// takes the argument list as it stands, so tests of the options themselves call run() with
// PLANEVIEW_PATH first. Both write the keys to a file that becomes standard input. A refused
// command line gives status 2, a picture that cannot be opened, read or saved gives 1, and a
// completed run gives 0. Loops that compare snapshot names after several full runs clear "out"
// first, because snapshots already there change the names of new ones.
TEST_F(program, usage_text_without_file_names)
{
    // The last command line closes its options with "--" and then names nothing, so it counts as
    // having no files although it has arguments.
    const std::vector<std::string> lines[] = {
        {PLANEVIEW_PATH},
        {PLANEVIEW_PATH, "--display=none"},
        {PLANEVIEW_PATH, "--save=" + path("out"), "--"},
    };
    for (const auto& args : lines) {
        const program_result r = run(args);
        EXPECT_EQ(2, r.status) << args.back();
        EXPECT_EQ(usage_text, r.out) << args.back();
        EXPECT_EQ("", r.err) << args.back();
    }
    // The third run names a save directory, and a usage error must not leave that directory
    // behind.
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(program, help_and_version)
{
    const program_result help = run({PLANEVIEW_PATH, "--help"});
    EXPECT_EQ(0, help.status);
    // rfind with position 0 can match only at the start, so this asks whether the help begins with
    // the usage text and lets anything follow it.
    EXPECT_EQ(0u, help.out.rfind(usage_text, 0)) << help.out;
    // The search starts after the usage text, so an option counts only if the added part of the
    // help lists it.
    for (const char* option : {"--display=", "--graphics=", "--input=", "--no-limit", "--save=", "--replace", "--tall",
                               "--palette=", "--help", "--version"})
        EXPECT_NE(std::string::npos, help.out.find(option, usage_text.size())) << option;

    // ignored.raw does not exist, so status 0 also shows that --version ends the run before a file
    // is opened.
    const program_result version = run({PLANEVIEW_PATH, "--version", "ignored.raw"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("planeview " PLANEVIEW_VERSION "\n", version.out);
}

TEST_F(program, bad_options_get_one_line_and_status_2)
{
    // The picture exists and is whole, so a failing run below can only be blamed on its option.
    write_file(path("a.raw"), worked::uniform_raw(0));
    const std::vector<std::string> bad[] = {
        {"--frobnicate", path("a.raw")}, {"--display=tv", path("a.raw")}, {"--display=", path("a.raw")},
        {"--palette=sepia", path("a.raw")}, {"--input=gif", path("a.raw")}, {"--save=", path("a.raw")},
        {"--graphics=ascii", path("a.raw")}, {"--graphics=", path("a.raw")},
        {"--help=yes"}, {"-x", path("a.raw")}, {"--tall=yes", path("a.raw")},
        {"--display"}, {"--save"},  // no value; a following word would be taken as the value
    };
    // The loop copies each list because the program's path is inserted at its front; from then on
    // args[1] is the option under test, which labels the failures.
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), PLANEVIEW_PATH);
        const program_result r = run(args);
        EXPECT_EQ(2, r.status) << args[1];
        EXPECT_EQ("", r.out) << args[1];
        // One line end here and a line end as the last character in the next check together mean
        // exactly one complete line.
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        // back() on an empty string is undefined, so 0 takes its place and makes the comparison
        // fail in the ordinary way.
        EXPECT_EQ('\n', r.err.empty() ? 0 : r.err.back()) << args[1];
    }
}

TEST_F(program, options_end_at_the_first_file_name)
{
    write_file(path("a.raw"), worked::uniform_raw(0));
    // "--display=none" after a file name is a file name, and cannot be opened.
    const program_result r = view({path("a.raw"), "--display=none"});
    // Status 1, not 2: the word was taken as a name that cannot be opened, not as a bad option. No
    // keys were given, so the end of standard input does not keep the run from going on to the
    // second name.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(open_failure, r.out);
    EXPECT_EQ(std::vector<std::string>{"a.png"}, snapshots());
}

TEST_F(program, worked_pictures_levels_in_the_snapshot)
{
    std::vector<std::string> names;
    // The value is part of the file name, so the second loop can find each snapshot again from the
    // value alone.
    for (const int value : worked::worked_values) {
        names.push_back(path(worked::numbered("v", value, ".raw")));
        write_file(names.back(), worked::uniform_raw(value));
    }
    const program_result r = view(names);
    // A failed run may leave snapshots out, so the test stops here instead of reading files that
    // are not there.
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
    for (const int value : worked::worked_values) {
        SCOPED_TRACE(value);
        const std::vector<int> levels = snapshot_levels(snapshot(worked::numbered("v", value)));
        // at() keeps a reference to the vector, not a copy, so levels has to stay alive while the
        // check runs.
        worked::expect_worked_levels(value, at(levels));
    }
}

TEST_F(program, z100_palette_shows_the_same_levels_in_colour)
{
    const std::string camera = std::string(SAMPLES_DIR) + "/camera-tall.raw";
    // Both runs name their snapshot camera-tall.png. In one shared directory the second would get
    // a numbered name and the comparison would read the gray file twice.
    const std::string gray_out = path("gray");
    const std::string colour_out = path("colour");
    ASSERT_EQ(0, run({PLANEVIEW_PATH, "--display=none", "--save=" + gray_out, camera}).status);
    ASSERT_EQ(0, run({PLANEVIEW_PATH, "--display=none", "--palette=z100", "--save=" + colour_out, camera}).status);
    const std::vector<int> levels = snapshot_levels(gray_out + "/camera-tall.png");
    const auto colour = testing_png::read_png(colour_out + "/camera-tall.png");
    ASSERT_EQ(3, colour.channels);
    EXPECT_EQ(4, colour.bit_depth);
    // Three bytes for each level; the loop below indexes the colour pixels by i * 3 and would run
    // past their end if this did not hold.
    ASSERT_EQ(levels.size() * 3, colour.pixels.size());
    // Level bits: 0 blue, 1 red, 2 green, each channel fully on or off.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        // The array is in the order red, green, blue, which is not the order of the bits. Level 5
        // has bits 0 and 2 set, so it gives {0, 255, 255}: no red, full green and full blue.
        const std::uint8_t want[3] = {std::uint8_t(level & 2 ? 255 : 0), std::uint8_t(level & 4 ? 255 : 0),
                                      std::uint8_t(level & 1 ? 255 : 0)};
        // ASSERT stops at the first wrong pixel; otherwise a wrong palette would print a message
        // for nearly every pixel of the picture.
        ASSERT_EQ(0, std::memcmp(want, &colour.pixels[i * 3], 3)) << "pixel " << i << " level " << level;
    }
}

TEST_F(program, carriage_return_after_the_first_picture_ends_the_run)
{
    for (const char* name : {"one.raw", "two.raw", "three.raw"})
        write_file(path(name), worked::uniform_raw(128));
    // The space after the carriage return would lead on to the second picture if the return did
    // not end the run, and two.png would then appear.
    const program_result r = view({path("one.raw"), path("two.raw"), path("three.raw")}, "\r ");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::vector<std::string>{"one.png"}, snapshots());
}

TEST_F(program, any_key_goes_on_and_the_names_running_out_ends_the_run)
{
    for (const char* name : {"one.raw", "two.raw", "three.raw"})
        write_file(path(name), worked::uniform_raw(0));
    // Two keys serve three pictures: x leads to the second and escape to the third, so escape is
    // not a way out either. No key is left for the last picture.
    const program_result r = view({path("one.raw"), path("two.raw"), path("three.raw")}, "x\x1b");
    EXPECT_EQ(0, r.status);
    // The names are compared in sorted order, not in the order shown, which puts three.png before
    // two.png.
    EXPECT_EQ((std::vector<std::string>{"one.png", "three.png", "two.png"}), snapshots());
}

TEST_F(program, missing_second_file_ends_the_run_before_the_third)
{
    write_file(path("one.raw"), worked::uniform_raw(255));
    // The third picture is good, so its missing snapshot can only mean that the run stopped at the
    // second name.
    write_file(path("three.raw"), worked::uniform_raw(255));
    fs::create_directories(path("dir.raw"));
    // A directory holds no picture: it cannot be opened as one either. Standard error names the file
    // and the reason, as the converters do.
    const struct {
        const char* second;
        const char* reason;
    } cases[] = {{"missing.raw", "No such file or directory"}, {"dir.raw", "Is a directory"}};
    for (const auto& [second, reason] : cases) {
        SCOPED_TRACE(second);
        // A one.png left from the case before would make this run save one-2.png, and the list of
        // names would no longer match.
        fs::remove_all(path("out"));
        const program_result r = view({path("one.raw"), path(second), path("three.raw")});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(open_failure, r.out);
        EXPECT_EQ("planeview: " + path(second) + ": " + reason + "\n", r.err);
        EXPECT_EQ(std::vector<std::string>{"one.png"}, snapshots());
    }
}

TEST_F(program, short_file_saves_the_rows_drawn_so_far)
{
    const struct {
        std::size_t bytes;  // of an all-0 picture following an all-255 one
        int whole_rows;     // rows of the second picture drawn
    } cases[] = {{0, 0}, {255, 0}, {256 * 100 + 17, 100}, {256 * 225 - 1, 224}};
    // A row is 256 bytes and only whole rows are drawn: 25617 bytes make 100 rows with 17 bytes
    // left over, and 57599 bytes, one less than a full picture, make 224.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        fs::remove_all(path("out"));
        write_file(path("bright.raw"), worked::uniform_raw(255));
        write_file(path("short.raw"), std::string(c.bytes, '\0'));
        const program_result r = view({path("bright.raw"), path("short.raw")});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(short_row, r.out);
        // The short picture is saved although the run fails, even when the file is empty and no
        // row of it was drawn.
        ASSERT_EQ((std::vector<std::string>{"bright.png", "short.png"}), snapshots());
        // Rows not drawn keep the picture before.
        const std::vector<int> levels = snapshot_levels(snapshot("short"));
        // An all-0 picture has level 0 and an all-255 one level 7. With 100 whole rows, rows 0 to
        // 99 must be 0 and rows 100 to 224 must still be 7.
        for (int y = 0; y < worked::rows; ++y)
            for (int x = 0; x < worked::columns; ++x)
                ASSERT_EQ(y < c.whole_rows ? 0 : 7, at(levels)(x, y)) << x << "," << y;
    }
}

// A file whose read fails (here at its first byte: /proc/self/mem at offset 0 is no mapped memory) is
// named with the reason, as the converters do, not taken for a short file.
TEST_F(program, read_error_says_so)
{
    const program_result r = view({"/proc/self/mem"});
    EXPECT_EQ(1, r.status);
    // Standard output carries the same text as for a short file; the line on standard error is
    // what tells a read error apart.
    EXPECT_EQ(short_row, r.out);
    EXPECT_EQ("planeview: /proc/self/mem: cannot be read after 0 of 225 rows: Input/output error\n", r.err);
}

TEST_F(program, only_the_first_225_rows_are_read)
{
    const std::string tall = read_file(std::string(SAMPLES_DIR) + "/camera-tall.raw");
    // The sample must be longer than 225 rows, or both files would be the same and the comparison
    // would prove nothing.
    ASSERT_GT(tall.size(), 256u * 225);
    write_file(path("first.raw"), tall.substr(0, std::size_t{256} * 225));
    write_file(path("tall.raw"), tall);
    const program_result r = view({path("first.raw"), path("tall.raw")});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(snapshot_levels(snapshot("first")), snapshot_levels(snapshot("tall")));
}

TEST_F(program, quoted_patterns_expand_against_the_directory)
{
    const std::string pics = path("pics");
    fs::create_directories(pics + "/dir.raw");
    for (const char* name : {"a.raw", "b.raw", ".hidden.raw", "c.txt"})
        write_file(pics + "/" + name, worked::uniform_raw(128));
    // The link's target is relative, so it resolves inside pics to a.raw.
    fs::create_symlink("a.raw", pics + "/link.raw");

    const program_result r = view({pics + "/*.raw"});
    // A directory among the names would fail to open; a hidden file would give out/.hidden.png.
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("", r.out);
    // A link to a picture is taken like the picture itself and saved under the link's own name.
    EXPECT_EQ((std::vector<std::string>{"a.png", "b.png", "link.png"}), snapshots());

    // "/.h*" would fit .hidden.raw, yet it ends like a pattern that fits nothing: hidden files are
    // left out even when the pattern starts with the dot.
    for (const char* unmatched : {"/*.xyz", "/.h*"}) {
        const program_result none = view({pics + unmatched});
        EXPECT_EQ(1, none.status) << unmatched;
        EXPECT_EQ(open_failure, none.out) << unmatched;
    }
}

TEST_F(program, at_most_19_files_and_the_warning)
{
    // Starting at 100 keeps the numbers at three digits, so the sorted snapshot names come in the
    // same order as the numbers.
    for (int i = 0; i < 25; ++i)
        write_file(path(worked::numbered("p", 100 + i, ".raw")), worked::uniform_raw(0));
    // After _exparg's warning, a line that says what it took.
    const struct {
        int named;
        int shown;
        std::string err;
    } cases[] = {
        {18, 18, ""},
        {19, 19, std::string(too_many) + "planeview: 19 names, all taken\n"},
        {25, 19, std::string(too_many) + "planeview: 25 names, the first 19 taken (--batch or --no-limit takes all)\n"},
    };
    // The warning starts at 19 names, when none is dropped yet; 18 give no message, and 25 lose
    // the last six.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        fs::remove_all(path("out"));
        std::vector<std::string> names;
        std::vector<std::string> expected;
        for (int i = 0; i < c.named; ++i) {
            names.push_back(path(worked::numbered("p", 100 + i, ".raw")));
            if (i < c.shown)
                expected.push_back(worked::numbered("p", 100 + i, ".png"));
        }
        const program_result r = view(names);
        // Names left out by the limit do not make the run a failure.
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(expected, snapshots());
    }
}

TEST_F(program, snapshots_never_overwrite)
{
    write_file(path("a.raw"), worked::uniform_raw(255));
    fs::create_directory(path("out"));
    // The file in the way is not a PNG, so its text shows at once whether it was replaced.
    write_file(snapshot("a"), "earlier");
    const program_result r = view({path("a.raw"), path("a.raw")});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("earlier", read_file(snapshot("a")));
    // The same picture is named twice, so one run has to step past the earlier file and then past
    // its own a-2.png. In sorted order '-' comes before '.', which puts a.png last.
    EXPECT_EQ((std::vector<std::string>{"a-2.png", "a-3.png", "a.png"}), snapshots());
}

TEST_F(program, unwritable_snapshot_names_the_file_and_the_reason)
{
    write_file(path("a.raw"), worked::uniform_raw(255));
    write_file(path("b.raw"), worked::uniform_raw(255));
    // A plain file stands where a directory is needed, so plain/out cannot be created and the
    // system reports ENOTDIR.
    write_file(path("plain"), "");
    const std::string target = path("plain/out/a.png");
    const program_result r =
        run({PLANEVIEW_PATH, "--display=none", "--save=" + path("plain/out"), path("a.raw"), path("b.raw")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    // The whole of standard error is compared: a run that went on to b.raw after the failure would
    // add a second line.
    EXPECT_EQ("planeview: cannot save snapshot " + target + ": " + std::strerror(ENOTDIR) + "\n", r.err);
}

// Whether text holds a control byte other than the line end that closes each message.
bool has_control_bytes(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for values below
        // 0x20; the cast keeps them out of the control range.
        const auto c = static_cast<unsigned char>(text[i]);
        // A line end is accepted as the last character or before anything but another line end, so
        // "a\nb\n" passes and "a\n\n" does not. A message split by a single line end is therefore
        // left for the caller, which counts the line ends.
        if ((c < 0x20 || c == 0x7f) && !(c == '\n' && (i + 1 == text.size() || text[i + 1] != '\n')))
            return true;
    }
    return false;
}

TEST_F(program, names_in_messages_show_their_control_characters_escaped)
{
    // Retitles the terminal, rings, splits the line and clears the screen, when written as it is.
    const std::string hostile = "\x1b]2;owned\a\n\x1b[2J";
    // Only the escape, bell and line end bytes change, into \e, \a and \n; the printable rest of
    // the sequences stays as it was.
    const std::string shown = "\\e]2;owned\\a\\n\\e[2J";
    write_file(path(hostile + ".raw"), worked::uniform_raw(0));
    write_file(path("plain" + hostile), "");  // a file where the save directory should be
    // a.raw is not written in this test: the cases that name it must be refused for their option.
    // Only the snapshot case gets as far as a picture.
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"display value", {"--display=" + hostile, path("a.raw")}},
        {"palette value", {"--palette=" + hostile, path("a.raw")}},
        {"unknown long option", {"--" + hostile, path("a.raw")}},
        {"value for an option without one", {"--help=" + hostile}},
        {"unknown short option", {"-\x1b", path("a.raw")}},
        {"snapshot failure", {"--display=none", "--save=" + path("plain" + hostile + "/out"), path(hostile + ".raw")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), PLANEVIEW_PATH);
        const program_result r = run(args);
        // The cases fail in different ways, refused options and a failed save, so no single status
        // is expected.
        EXPECT_NE(0, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_FALSE(has_control_bytes(r.err)) << r.err;
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        // The short option holds just the escape byte, so its message is searched for '-\e'
        // instead of the long text. what is a plain char pointer, and turning one side into a
        // std::string makes == compare characters, not addresses.
        EXPECT_NE(std::string::npos, r.err.find(c.what == std::string("unknown short option") ? "'-\\e'" : shown))
            << r.err;
    }
}

// auto with no window and no terminal (no graphical session, output a pipe) and no --save: one line on
// standard error says that nothing will be shown or saved, and the run goes on as it would. With
// --save, or with none asked for by name, nothing is said.
TEST_F(program, a_run_that_shows_and_saves_nothing_says_so)
{
    write_file(path("a.raw"), worked::uniform_raw(0));
    const std::string hint = "planeview: no window or terminal here (no graphical session, and standard output "
                             "is not a terminal): nothing will be shown and nothing saved";
    const struct {
        std::vector<std::string> options;
        bool said;
    } cases[] = {
        {{}, true},
        {{"--display=auto"}, true},
        {{"--save=" + path("out")}, false},
        {{"--display=none"}, false},
    };
    for (const auto& c : cases) {
        // env removes both display variables from the child, so the result is the same when the
        // tests run inside a desktop session.
        std::vector<std::string> args{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", PLANEVIEW_PATH};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path("a.raw"));
        const std::string label = c.options.empty() ? "no options" : c.options.front();
        const program_result r = run(args, "\r");
        EXPECT_EQ(0, r.status) << label;
        EXPECT_EQ("", r.out) << label;
        if (c.said) {
            // Only the start of the line is fixed here, since hint is not the whole message; the
            // count after it makes sure that it is a single line.
            EXPECT_EQ(0u, r.err.rfind(hint, 0)) << label << ": " << r.err;
            EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << label << ": " << r.err;
        } else {
            EXPECT_EQ("", r.err) << label;
        }
    }
    // The four runs share one directory, and just the run with --save may have put a snapshot
    // there.
    EXPECT_EQ(std::vector<std::string>{"a.png"}, snapshots());
}

// --tall and --replace act on snapshots: given without --save, a line says that they do nothing, and
// the run goes on.
TEST_F(program, snapshot_options_without_save_are_named)
{
    write_file(path("a.raw"), worked::uniform_raw(0));
    const struct {
        std::vector<std::string> options;
        std::string said;
    } cases[] = {
        {{"--tall"}, "planeview: --tall acts on snapshots, and without --save=DIR none is written\n"},
        {{"--replace"}, "planeview: --replace acts on snapshots, and without --save=DIR none is written\n"},
        {{"--tall", "--replace"},
         "planeview: --tall and --replace act on snapshots, and without --save=DIR none is written\n"},
        {{"--tall", "--save=" + path("out")}, ""},
    };
    for (const auto& c : cases) {
        // --display=none keeps the remark about having no window or terminal out of standard
        // error, so the comparison below sees only the remark about the snapshot options.
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path("a.raw"));
        const program_result r = run(args, "\r");
        EXPECT_EQ(0, r.status) << c.options.front();
        EXPECT_EQ(c.said, r.err) << c.options.front();
    }
}

} // namespace
} // namespace planeview
