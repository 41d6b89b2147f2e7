/*
 * Checks the snapshot writer from outside: each test saves a patterned or repeated frame into a
 * temporary directory and looks at what is on disk. Pixels, size and pixel shape are read back
 * through libpng by png_reader, so the encoder is not judged by its own code. Other tests compare
 * the sorted directory listing, which shows both the names chosen and any temporary file left
 * over. A source path counts only by its stem, so paths such as a/cat.raw and b/cat.raw are used
 * to make names collide.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "snapshot/snapshot_writer.h"
#include "tests/snapshot/png_reader.h"
#include "tests/support/run_program.h"

namespace planeview {
namespace {

using testing_support::temp_dir;
namespace fs = std::filesystem;

// Leading dots go before the extension does, so .raw gives raw and not an empty stem. Where
// nothing is left, as with dots only or a path ending in a slash, the stem is picture.
TEST(snapshot_stem, is_the_base_name_without_leading_dots_and_its_last_extension)
{
    const std::string long_name(300, 'n');
    // 242 bytes, then a two-byte character that the cut at 243 would split.
    const std::string split_character = std::string(242, 'a') + "\xc3\xa9" + "tail.raw";
    const struct {
        std::string source;
        std::string stem;
    } cases[] = {
        {"pics/cat.raw", "cat"},
        {"cat.raw", "cat"},
        {"cat", "cat"},
        {"a/b.c/d", "d"},
        {"x.tar.raw", "x.tar"},
        {"/abs/dog.RAW", "dog"},
        // Never a hidden file, never an empty name.
        {".raw", "raw"},
        {"dir/.cat.raw", "cat"},
        {"..raw", "raw"},
        {"...", "picture"},
        {"pics/", "picture"},
        {"", "picture"},
        // Cut so that the longest ending still fits a file name.
        {"pics/" + long_name + ".raw", long_name.substr(0, 243)},
        {split_character, std::string(242, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stem, snapshot_stem(c.source)) << c.source;
}

// Every level at least once, in a pattern that tells rows and columns apart.
std::unique_ptr<frame> test_frame()
{
    auto f = std::make_unique<frame>();
    // Levels step every 3 columns and shift by 5 each row: row 0 starts at level 0 and reaches 7
    // at x = 21, while row 1 starts at 5. Neighbouring rows therefore differ everywhere, and a row
    // dropped, doubled or swapped with its neighbour shows up in the comparison.
    for (int y = 0; y < frame::height; ++y)
        for (int x = 0; x < frame::width; ++x)
            f->levels[static_cast<std::size_t>(y) * frame::width + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x / 3 + 5 * y) % 8);
    return f;
}

class snapshot_palettes : public testing::TestWithParam<palette> {};

TEST_P(snapshot_palettes, png_holds_the_frame_in_palette_colours)
{
    const palette colours = GetParam();
    temp_dir dir;
    snapshot_writer writer(dir.path(), colours);
    const auto picture = test_frame();
    std::string error;
    ASSERT_TRUE(writer.save("pics/cat.raw", *picture, error)) << error;

    const auto png = testing_png::read_png(dir / "cat.png");
    ASSERT_EQ(frame::width, png.width);
    ASSERT_EQ(frame::height, png.height);
    EXPECT_EQ(3, png.colour_type);  // a palette of the eight colours, 4 bits an index
    EXPECT_EQ(4, png.bit_depth);
    // The reader gives one channel for a palette made of grays only, although the file's colour
    // type is still 3.
    ASSERT_EQ(colours == palette::gray ? 1 : 3, png.channels);
    const auto& table = palette_colours(colours);
    for (int y = 0; y < frame::height; ++y)
        for (int x = 0; x < frame::width; ++x) {
            const rgb want = table[static_cast<std::size_t>(picture->level(x, y))];
            const std::uint8_t* got = png.at(x, y);
            // A single gray byte is widened to three, so that one comparison serves both palettes.
            const rgb have = png.channels == 1 ? rgb{got[0], got[0], got[0]} : rgb{got[0], got[1], got[2]};
            // An ASSERT ends the test at the first wrong pixel, where an EXPECT could report every
            // pixel of the frame.
            ASSERT_EQ(want, have) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(both, snapshot_palettes, testing::Values(palette::gray, palette::z100));

TEST(snapshot_palettes, gray_levels_are_rounded_steps_of_255_over_7)
{
    const auto& gray = palette_colours(palette::gray);
    // Integer rounding of level * 255 / 7, with numerator and denominator doubled to add the half:
    // level 2 gives (1020 + 7) / 14 = 73, from 72.86.
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ((level * 255 * 2 + 7) / 14, gray[static_cast<std::size_t>(level)].r) << level;
}

using testing_support::sorted_names;

TEST(snapshot_writer, never_writes_over_an_existing_file)
{
    temp_dir dir;
    testing_support::write_file(dir / "cat.png", "kept");
    snapshot_writer writer(dir.path(), palette::gray);
    const auto picture = test_frame();
    std::string error;
    // All three sources have the stem cat, and cat.png is taken before the first save, so the
    // names start at cat-2.png.
    for (const char* source : {"a/cat.raw", "b/cat.raw", "cat.vis"})
        ASSERT_TRUE(writer.save(source, *picture, error)) << error;
    EXPECT_EQ("kept", testing_support::read_file(dir / "cat.png"));
    // No temporary file is left behind.
    EXPECT_EQ((std::vector<std::string>{"cat-2.png", "cat-3.png", "cat-4.png", "cat.png"}),
              sorted_names(dir.path()));
}

TEST(snapshot_writer, a_name_as_long_as_a_directory_takes_saves_and_gets_its_suffix)
{
    temp_dir dir;
    snapshot_writer writer(dir.path(), palette::gray);
    // The name has no extension to lose, so the stem is this name cut to most_stem_bytes. The
    // second save then shows that the cut leaves room for a suffix as well as for .png.
    const std::string longest(most_file_name_bytes, 'n');
    std::string error;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writer.save("pics/" + longest, *test_frame(), error)) << error;
    const std::string stem(most_stem_bytes, 'n');
    EXPECT_EQ((std::vector<std::string>{stem + "-2.png", stem + ".png"}), sorted_names(dir.path()));
}

TEST(snapshot_writer, replace_puts_the_new_file_in_the_old_ones_place)
{
    temp_dir dir;
    testing_support::write_file(dir / "cat.png", "earlier");
    // A second link to the old file: a rename leaves it whole, writing in place would not.
    fs::create_hard_link(dir / "cat.png", dir / "old-link");
    snapshot_writer writer(dir.path(), palette::gray, {png_shape::screen, true});
    std::string error;
    std::string note;
    ASSERT_TRUE(writer.save("a/cat.raw", *test_frame(), error, &note)) << error;
    // Replacing a file from before this run keeps the plain name, so there is no other name to
    // report.
    EXPECT_EQ("", note);
    EXPECT_EQ("earlier", testing_support::read_file(dir / "old-link"));
    EXPECT_EQ(frame::height, testing_png::read_png(dir / "cat.png").height);
    EXPECT_EQ((std::vector<std::string>{"cat.png", "old-link"}), sorted_names(dir.path()));
}

TEST(snapshot_writer, never_replaces_a_snapshot_of_its_own)
{
    // With and without replace, a second picture of the same stem takes the next name that is not
    // this writer's; with replace, that name's earlier file is replaced, so that a run repeated gives
    // the same files.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        temp_dir dir;
        // Occupies the second name in advance: with replace it is overwritten by b/cat.raw,
        // without it the writer passes over it and goes on to cat-3.png.
        testing_support::write_file(dir / "cat-2.png", "earlier");
        snapshot_writer writer(dir.path(), palette::gray, {png_shape::screen, replace});
        std::string error;
        std::vector<std::string> notes;
        for (const char* source : {"a/cat.raw", "b/cat.raw", "c/cat.vis"}) {
            std::string note;
            ASSERT_TRUE(writer.save(source, *test_frame(), error, &note)) << error;
            notes.push_back(note);
        }
        const std::string taken = replace ? "cat-3.png" : "cat-4.png";
        const std::string second = replace ? "cat-2.png" : "cat-3.png";
        // The first save gets its plain name and no note. Both later notes name a/cat.raw as the
        // holder of cat.png, even the third, which also had to pass the second picture's file.
        EXPECT_EQ((std::vector<std::string>{"", "saved as " + dir / second + ", since " + dir / "cat.png" +
                                                     " holds a/cat.raw from this run",
                                            "saved as " + dir / (replace ? "cat-3.png" : "cat-4.png") +
                                                ", since " + dir / "cat.png" + " holds a/cat.raw from this run"}),
                  notes);
        std::vector<std::string> expected{"cat-2.png", "cat-3.png", "cat.png"};
        // Position 2 lies between cat-3.png and cat.png, which keeps the expected list sorted.
        if (!replace)
            expected.insert(expected.begin() + 2, "cat-4.png");
        EXPECT_EQ(expected, sorted_names(dir.path()));
        // The earlier file must be changed with replace and untouched without it.
        EXPECT_EQ(replace, testing_support::read_file(dir / "cat-2.png") != "earlier");
        EXPECT_EQ(frame::height, testing_png::read_png(dir / taken).height);
    }
}

TEST(snapshot_writer, replace_fails_on_a_directory_and_leaves_no_temporary)
{
    temp_dir dir;
    // A file cannot be renamed over a directory, so the save fails only when the finished file is
    // put into place, after its temporary has been written.
    fs::create_directory(dir / "cat.png");
    snapshot_writer writer(dir.path(), palette::gray, {png_shape::screen, true});
    std::string error;
    EXPECT_FALSE(writer.save("cat.raw", *test_frame(), error));
    // The message names the target the caller would look for, not the temporary.
    EXPECT_EQ(dir / "cat.png: " + std::strerror(EISDIR), error);
    EXPECT_EQ(std::vector<std::string>{"cat.png"}, sorted_names(dir.path()));
}

TEST(snapshot_shape, screen_rows_are_marked_twice_as_tall_as_wide)
{
    temp_dir dir;
    snapshot_writer writer(dir.path(), palette::gray);
    std::string error;
    ASSERT_TRUE(writer.save("cat.raw", *test_frame(), error)) << error;
    const auto png = testing_png::read_png(dir / "cat.png");
    ASSERT_TRUE(png.has_phys);
    // Pixels per unit: twice as many across as down, so each pixel is twice as tall as wide.
    EXPECT_EQ(2u, png.phys_x);
    EXPECT_EQ(1u, png.phys_y);
    EXPECT_EQ(0, png.phys_unit);  // PNG_RESOLUTION_UNKNOWN: the ratio alone
}

TEST(snapshot_shape, tall_rows_are_the_frames_rows_twice_in_square_pixels)
{
    for (const palette colours : {palette::gray, palette::z100}) {
        temp_dir dir;
        snapshot_writer writer(dir.path(), colours, {png_shape::tall, false});
        const auto picture = test_frame();
        std::string error;
        ASSERT_TRUE(writer.save("cat.raw", *picture, error)) << error;
        const auto png = testing_png::read_png(dir / "cat.png");
        ASSERT_EQ(frame::width, png.width);
        ASSERT_EQ(2 * frame::height, png.height);
        // The doubled rows already give the picture its shape; a 2 to 1 pixel ratio on top would
        // stretch it twice.
        EXPECT_FALSE(png.has_phys);
        const auto& table = palette_colours(colours);
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < frame::width; ++x) {
                // File rows 2k and 2k + 1 both hold frame row k: rows 6 and 7 are compared with
                // row 3.
                const rgb want = table[static_cast<std::size_t>(picture->level(x, y / 2))];
                const std::uint8_t* got = png.at(x, y);
                const rgb have = png.channels == 1 ? rgb{got[0], got[0], got[0]} : rgb{got[0], got[1], got[2]};
                ASSERT_EQ(want, have) << x << "," << y;
            }
    }
}

TEST(snapshot_writer, creates_missing_directories)
{
    temp_dir dir;
    // None of the three levels exists yet, so creating just the last one would not be enough.
    const std::string nested = dir / "one/two/three";
    snapshot_writer writer(nested, palette::gray);
    std::string error;
    ASSERT_TRUE(writer.save("cat.raw", *test_frame(), error)) << error;
    EXPECT_TRUE(fs::is_regular_file(nested + "/cat.png"));
}

TEST(snapshot_writer, saved_file_gets_the_ordinary_permissions)
{
    temp_dir dir;
    // The umask belongs to the whole process. It is fixed here so that the result does not depend
    // on the caller's: 0666 without the bits of 022 is 0644.
    const mode_t mask = umask(022);
    snapshot_writer writer(dir.path(), palette::gray);
    std::string error;
    const bool saved = writer.save("cat.raw", *test_frame(), error);
    // Restored before any ASSERT, which would return from the test and leave the changed mask to
    // later tests.
    umask(mask);
    ASSERT_TRUE(saved) << error;
    struct stat st {};
    ASSERT_EQ(0, stat((dir / "cat.png").c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777u);
}

TEST(snapshot_writer, failure_names_the_file_and_the_reason)
{
    temp_dir dir;
    testing_support::write_file(dir / "plain", "");
    const struct {
        std::string directory;
        int reason;
    } cases[] = {
        {dir / "plain", ENOTDIR},
        {dir / "plain/sub", ENOTDIR},
    };
    for (const auto& c : cases) {
        // Building the writer on an unusable directory reports nothing here; the failure comes out
        // of save, with the full path of the file it could not make.
        snapshot_writer writer(c.directory, palette::gray);
        std::string error;
        EXPECT_FALSE(writer.save("pics/cat.raw", *test_frame(), error));
        EXPECT_EQ(c.directory + "/cat.png: " + std::strerror(c.reason), error);
    }
}

} // namespace
} // namespace planeview
