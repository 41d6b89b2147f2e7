// planeview --thumbnail=SIZE IN OUT run as the file managers' thumbnail service runs it.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

// Runs the built viewer as a child process with --thumbnail and checks its exit status, both
// output streams and what is left on disk. Each test prepares its inputs and outputs under path(),
// calls thumbnail() and then reads the PNG back or lists the directory. What a thumbnail should
// look like comes from a second run of the same program with --save, reduced in the test itself,
// so the scaling is checked apart from the code that does it. Status 0 goes with a complete
// thumbnail, 1 with a picture or output that fails or falls short, and 2 with a command line that
// is refused.
constexpr const char* samples = SAMPLES_DIR;

class thumbnails : public program {
protected:
    // Passes the arguments on in the order given and adds nothing but the program's path, so a
    // test can place options either way round or leave out a file name.
    program_result thumbnail(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all{PLANEVIEW_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return run(all);
    }

    // The --save --tall snapshot of file, scaled down fivefold by the mean of each 5 x 5 block: the
    // 128 x 90 thumbnail it should give, worked out from the snapshot alone.
    std::vector<std::uint8_t> snapshot_scaled_128(const std::string& file) const
    {
        // The caller asks for several files in one test: a snapshot left from the file before
        // would make the count below 2 instead of 1.
        fs::remove_all(path("out"));
        const program_result r = run({PLANEVIEW_PATH, "--display=none", "--tall", "--save=" + path("out"), file});
        EXPECT_EQ(0, r.status) << r.err;
        const std::vector<std::string> saved = snapshots();
        EXPECT_EQ(1u, saved.size());
        // EXPECT_EQ does not end the function, so this return keeps saved[0] from being read when
        // there is none. The empty result then fails the caller's comparison too.
        if (saved.size() != 1)
            return {};
        const auto png = testing_png::read_png(path("out/" + saved[0]));
        // The loops below count on exactly this size: the last block starts at 5 * 127 = 635 and 5
        // * 89 = 445 and ends at pixel 639, 449.
        EXPECT_EQ(640, png.width);
        EXPECT_EQ(450, png.height);
        std::vector<std::uint8_t> scaled;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 128; ++x) {
                int sum = 0;
                for (int dy = 0; dy < 5; ++dy)
                    for (int dx = 0; dx < 5; ++dx)
                        sum += *png.at(5 * x + dx, 5 * y + dy);
                // Adding 12 before dividing by 25 rounds to the nearest: a sum of 312 (12.48)
                // gives 12 and 313 (12.52) gives 13. The largest sum, 25 * 255 = 6375, gives 255,
                // so the cast loses nothing.
                scaled.push_back(static_cast<std::uint8_t>((sum + 12) / 25));
            }
        return scaled;
    }
};

TEST_F(thumbnails, of_each_kind_of_file_are_its_snapshot_scaled_down)
{
    const std::string tall = read_file(std::string(samples) + "/camera-tall.raw");
    // The first 225 rows of 256 bytes, 57600 in all, so that the data is exactly as long as the
    // PGM header says.
    write_file(path("camera.pgm"), "P5 256 225 255\n" + tall.substr(0, std::size_t{256} * 225));
    const std::string cases[] = {std::string(samples) + "/camera.vis", std::string(samples) + "/astronaut.vis",
                                 std::string(samples) + "/camera-tall.raw", path("camera.pgm")};
    // thumb.png stays from one file to the next, so every run but the first writes over an earlier
    // thumbnail.
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        const program_result r = thumbnail({"--thumbnail=128", file, path("thumb.png")});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("", r.err);
        const auto png = testing_png::read_png(path("thumb.png"));
        // These end the test on a wrong shape, before the pixels are compared one for one.
        ASSERT_EQ(128, png.width);
        ASSERT_EQ(90, png.height);
        ASSERT_EQ(1, png.channels);
        // No tolerance: all 128 * 90 = 11520 bytes must match, the rounding included.
        EXPECT_EQ(snapshot_scaled_128(file), png.pixels);
    }
}

TEST_F(thumbnails, take_the_size_asked_for_in_the_screens_shape_and_the_palette)
{
    const std::string camera = std::string(samples) + "/camera.vis";
    // The height follows from 640 x 450: 256 * 450 / 640 = 180, and 50 gives 35.16, cut to 35. A
    // size above 640 does not enlarge the picture. A palette makes the PNG three channels wide,
    // whether it is named before or after the size.
    const struct {
        std::vector<std::string> options;
        int width, height, channels;
    } cases[] = {
        {{"--thumbnail=256"}, 256, 180, 1},
        {{"--thumbnail=1024"}, 640, 450, 1},
        {{"--thumbnail=50"}, 50, 35, 1},
        {{"--palette=z100", "--thumbnail=128"}, 128, 90, 3},
        {{"--thumbnail=128", "--palette=z100"}, 128, 90, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {camera, path("thumb.png")});
        const program_result r = thumbnail(args);
        EXPECT_EQ(0, r.status) << r.err;
        const auto png = testing_png::read_png(path("thumb.png"));
        EXPECT_EQ(c.width, png.width);
        EXPECT_EQ(c.height, png.height);
        EXPECT_EQ(c.channels, png.channels);
    }
}

// Tumbler makes the output file, empty, and reads it through the descriptor it keeps: the thumbnail
// must land in that very file, not in a new one renamed over its name.
TEST_F(thumbnails, are_written_into_the_output_file_that_is_there)
{
    write_file(path("thumb.png"), "");
    chmod(path("thumb.png").c_str(), 0600);
    struct stat before {};
    ASSERT_EQ(0, stat(path("thumb.png").c_str(), &before));
    const program_result r = thumbnail({"--thumbnail=128", std::string(samples) + "/camera.vis", path("thumb.png")});
    EXPECT_EQ(0, r.status) << r.err;
    struct stat after {};
    ASSERT_EQ(0, stat(path("thumb.png").c_str(), &after));
    // The same inode means the name still leads to the file made above; a new file renamed over it
    // would have another, as both exist at once.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(128, testing_png::read_png(path("thumb.png")).width);
}

// An earlier thumbnail is replaced by a new file renamed over it, which gets an ordinary new file's
// mode, as a thumbnail written where there was none does.
TEST_F(thumbnails, replace_an_earlier_one_with_a_new_file_of_the_created_mode)
{
    // The mask can only be read by setting it, so it is changed for a moment and put back. The
    // program inherits it, and the expected mode is worked out from it.
    const mode_t mask = umask(022);
    umask(mask);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier thumbnail" : "where there was none");
        fs::remove(path("thumb.png"));
        if (earlier) {
            // Unlike the empty file of the test before, this one has content, and that is what
            // makes the program replace it instead of writing into it.
            write_file(path("thumb.png"), "an earlier thumbnail");
            // Under a mask such as 022 a new file gets 0644, so a mode carried over from the old
            // file would show as 0600.
            chmod(path("thumb.png").c_str(), 0600);
        }
        const program_result r = thumbnail({"--thumbnail=128", std::string(samples) + "/camera.vis", path("thumb.png")});
        EXPECT_EQ(0, r.status) << r.err;
        struct stat after {};
        ASSERT_EQ(0, stat(path("thumb.png").c_str(), &after));
        // 07777 drops the file type bits of st_mode and keeps the permissions with setuid, setgid
        // and sticky.
        EXPECT_EQ(0666 & ~mask, after.st_mode & 07777);
        EXPECT_EQ(128, testing_png::read_png(path("thumb.png")).width);
        // The whole directory is listed so that a temporary file left behind fails the test.
        EXPECT_EQ((std::vector<std::string>{"keys", "thumb.png"}), testing_support::sorted_names(dir.path()));
    }
}

// A link as the output stays a link: the thumbnail replaces the earlier one it leads to.
TEST_F(thumbnails, through_a_link_replace_the_file_it_leads_to)
{
    // The target has a directory of its own, so the listing at the end shows anything left beside
    // it.
    fs::create_directory(path("cache"));
    write_file(path("cache/thumb.png"), "an earlier thumbnail");
    fs::create_symlink(path("cache/thumb.png"), path("link.png"));
    const program_result r = thumbnail({"--thumbnail=128", std::string(samples) + "/camera.vis", path("link.png")});
    EXPECT_EQ(0, r.status) << r.err;
    // A rename onto the link's own name would have turned it into a regular file.
    EXPECT_TRUE(fs::is_symlink(path("link.png")));
    EXPECT_EQ(128, testing_png::read_png(path("cache/thumb.png")).width);
    EXPECT_EQ((std::vector<std::string>{"thumb.png"}), testing_support::sorted_names(path("cache")));
}

// A device or a pipe is written as it is: the thumbnail of /dev/stdout comes out on standard output.
TEST_F(thumbnails, to_standard_output_come_out_there)
{
    const program_result r = thumbnail({"--thumbnail=128", std::string(samples) + "/camera.vis", "/dev/stdout"});
    EXPECT_EQ(0, r.status) << r.err;
    // The captured output goes through a file because read_png() takes a path.
    write_file(path("out.png"), r.out);
    EXPECT_EQ(128, testing_png::read_png(path("out.png")).width);
}

// A thumbnail onto its own picture, by whatever name or link leads to it, is refused before anything
// is written.
TEST_F(thumbnails, onto_their_own_picture_are_refused_and_change_nothing)
{
    const std::string picture = read_file(std::string(samples) + "/camera-tall.raw").substr(0, std::size_t{256} * 225);
    write_file(path("pic.raw"), picture);
    fs::create_directory(path("sub"));
    // A hard link has no target to resolve: only the identity of the file itself shows that the
    // two names are one.
    fs::create_hard_link(path("pic.raw"), path("hard.raw"));
    fs::create_symlink(path("pic.raw"), path("soft.png"));
    // In turn: the same name, another spelling of it (sub must exist for sub/.. to resolve), a
    // hard link, and a symbolic link first as the output and then as the input.
    const struct {
        std::string in, out;
    } cases[] = {
        {path("pic.raw"), path("pic.raw")},
        {path("pic.raw"), path("sub/../pic.raw")},
        {path("pic.raw"), path("hard.raw")},
        {path("pic.raw"), path("soft.png")},
        {path("soft.png"), path("pic.raw")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " -> " + c.out);
        const program_result r = thumbnail({"--thumbnail=128", c.in, c.out});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("", r.out);
        // The message gives both names as they were typed, not what they resolve to.
        EXPECT_EQ("planeview: cannot write thumbnail " + c.out + ": the same file as " + c.in + "\n", r.err);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two
        // strings of 57600 bytes.
        EXPECT_TRUE(picture == read_file(path("pic.raw"))) << "the picture was changed";
        EXPECT_TRUE(fs::is_symlink(path("soft.png")));
        EXPECT_EQ((std::vector<std::string>{"hard.raw", "keys", "pic.raw", "soft.png", "sub"}),
                  testing_support::sorted_names(dir.path()));
    }
}

TEST_F(thumbnails, of_a_short_file_show_the_rows_drawn_with_status_1)
{
    std::string stream = "@A";
    for (int row = 0; row < 100; ++row)
        stream += std::string(256, '\x3f') + "A";
    write_file(path("short.vis"), stream + "B");
    const program_result r = thumbnail({"--thumbnail=128", path("short.vis"), path("thumb.png")});
    // A short file counts as a failure, yet its thumbnail is still written and is read back below.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("planeview: " + path("short.vis") + ": short file: 100 of 225 rows\n", r.err);
    const auto png = testing_png::read_png(path("thumb.png"));
    ASSERT_EQ(90, png.height);
    // 100 bright rows are 200 shown rows: 40 thumbnail rows; below them the screen's black.
    EXPECT_EQ(255, *png.at(64, 39));
    // Row 40 is the mean of shown rows 200 to 204, the first ones below the picture, while row 39
    // takes 195 to 199, the last ones inside it. No block straddles the edge, so both values are
    // exact.
    EXPECT_EQ(0, *png.at(64, 40));
}

TEST_F(thumbnails, take_the_name_as_it_is_without_expanding_a_pattern)
{
    write_file(path("a*.vis"), read_file(std::string(samples) + "/camera.vis"));
    // This name matches the pattern a*.vis as well, so expanding it would bring in a second, empty
    // file.
    write_file(path("ab.vis"), "");
    const program_result r = thumbnail({"--thumbnail=64", path("a*.vis"), path("thumb.png")});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(64, testing_png::read_png(path("thumb.png")).width);
}

TEST_F(thumbnails, that_fail_say_why_and_leave_an_existing_output_as_it_was)
{
    const std::string camera = std::string(samples) + "/camera.vis";
    fs::create_directory(path("folder"));
    // The data is complete for 300 x 225, which leaves the width as the only thing to refuse.
    write_file(path("wide.pgm"), "P5 300 225 255\n" + std::string(std::size_t{300} * 225, '\0'));
    // Status 1 is for pictures that cannot be used and 2 for a bad command line. The sizes 0 and
    // 100001 lie just outside the range, and 12x has a valid number in front, so reading only the
    // leading digits would let it through.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--thumbnail=128", path("missing.vis"), path("thumb.png")}, 1,
         "planeview: " + path("missing.vis") + ": No such file or directory\n"},
        {{"--thumbnail=128", path("folder"), path("thumb.png")}, 1,
         "planeview: " + path("folder") + ": Is a directory\n"},
        {{"--thumbnail=128", path("wide.pgm"), path("thumb.png")}, 1,
         "planeview: " + path("wide.pgm") + ": cannot be read as PGM: width 300, not 256\n"},
        {{"--thumbnail=0", camera, path("thumb.png")}, 2,
         "planeview: bad value '0' for --thumbnail (a size in pixels, 1 to 100000)\n"},
        {{"--thumbnail=12x", camera, path("thumb.png")}, 2,
         "planeview: bad value '12x' for --thumbnail (a size in pixels, 1 to 100000)\n"},
        {{"--thumbnail=100001", camera, path("thumb.png")}, 2,
         "planeview: bad value '100001' for --thumbnail (a size in pixels, 1 to 100000)\n"},
        {{"--thumbnail=-5", camera, path("thumb.png")}, 2,
         "planeview: bad value '-5' for --thumbnail (a size in pixels, 1 to 100000)\n"},
        {{"--thumbnail=128", camera}, 2,
         "planeview: --thumbnail=SIZE takes two file names, the picture and the PNG to write\n"},
        {{"--thumbnail=128", camera, path("thumb.png"), path("more.png")}, 2,
         "planeview: --thumbnail=SIZE takes two file names, the picture and the PNG to write\n"},
        {{"--thumbnail=128", "--save=" + path("out"), camera, path("thumb.png")}, 2,
         "planeview: --thumbnail writes one PNG and shows nothing: only --input and --palette go with it\n"},
        {{"--display=window", "--thumbnail=128", camera, path("thumb.png")}, 2,
         "planeview: --thumbnail writes one PNG and shows nothing: only --input and --palette go with it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() > 1 ? 1 : 0]);
        // Written afresh for each case, so that one case that spoils the output does not fail
        // those after it.
        write_file(path("thumb.png"), "what was there");
        const program_result r = thumbnail(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("what was there", read_file(path("thumb.png")));
        // Only the case with --save names this directory; it must be refused before the directory
        // is made.
        EXPECT_FALSE(fs::exists(path("out")));
    }
    // An output that cannot be written is named with the reason.
    const program_result r = thumbnail({"--thumbnail=128", camera, path("no/such/dir/thumb.png")});
    // Status 1 and not 2: the command line is sound, and it is the missing directory that stops
    // the write.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("planeview: cannot write thumbnail " + path("no/such/dir/thumb.png") + ": No such file or directory\n",
              r.err);
}

} // namespace
} // namespace planeview
