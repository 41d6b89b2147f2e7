// planeview --output=FILE (-o FILE) IN: the one picture's snapshot under the name given, or on standard
// output, as netpbm and ImageMagick users write their conversions.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

const std::string camera = std::string(SAMPLES_DIR) + "/camera.vis";

// Gets the expected picture from the program itself: a second run with --save writes the snapshot,
// and the tests compare its bytes with what --output wrote. No stored picture has to be kept up to
// date with the drawing.
class output_option : public program {
protected:
    // The program's path goes in front of args; input is what the program gets on standard input,
    // for runs that name - as their picture.
    program_result planeview(std::vector<std::string> args, const std::string& input = "") const
    {
        args.insert(args.begin(), PLANEVIEW_PATH);
        return run(args, input);
    }

    // The bytes --save writes for file with options.
    std::string saved_snapshot(const std::vector<std::string>& options, const std::string& file) const
    {
        // Clears the snapshots of an earlier call, since a second file in the directory would make
        // the count below differ from 1 and the result empty.
        fs::remove_all(path("out"));
        std::vector<std::string> args{"--display=none", "--save=" + path("out")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(file);
        const program_result r = planeview(args);
        EXPECT_EQ(0, r.status) << r.err;
        const std::vector<std::string> saved = snapshots();
        return saved.size() == 1 ? read_file(path("out/" + saved[0])) : "";
    }
};

TEST_F(output_option, writes_the_snapshot_that_save_writes_under_the_name_given)
{
    // The options are given to both runs, so each case compares like with like. The name without
    // an extension shows that the PNG does not depend on how the file is called.
    const struct {
        std::vector<std::string> options;
        std::string output;  // with -o; --output= otherwise
        bool short_form;
    } cases[] = {
        {{}, "a.png", true},
        {{}, "b.png", false},
        {{"--tall"}, "c.png", true},
        {{"--palette=z100"}, "d.png", false},
        {{"--palette=z100", "--tall", "--input=stream"}, "no-extension", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = c.options;
        if (c.short_form)
            args.insert(args.end(), {"-o", path(c.output)});
        else
            args.push_back("--output=" + path(c.output));
        args.push_back(camera);
        const program_result r = planeview(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_EQ("", r.err);
        const std::string expected = saved_snapshot(c.options, camera);
        // saved_snapshot returns an empty string unless exactly one file was saved; without this
        // check an empty output would match it.
        ASSERT_FALSE(expected.empty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both pictures.
        EXPECT_TRUE(read_file(path(c.output)) == expected) << "not the --save snapshot";
    }
    // An earlier file of that name is replaced.
    write_file(path("a.png"), "earlier");
    EXPECT_EQ(0, planeview({"-o", path("a.png"), camera}).status);
    EXPECT_TRUE(read_file(path("a.png")) == saved_snapshot({}, camera));
}

TEST_F(output_option, dash_writes_the_png_to_standard_output)
{
    const program_result r = planeview({"--tall", "-o", "-", camera});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(r.out == saved_snapshot({"--tall"}, camera)) << r.out.size() << " bytes on standard output";
    EXPECT_FALSE(fs::exists(path("-")));

    // From standard input to standard output, as in a pipeline.
    const program_result piped = planeview({"--output=-", "-"}, read_file(camera));
    // The dash stands for two things here: as the value of --output it is standard output, as the
    // picture's name it is standard input.
    EXPECT_EQ(0, piped.status) << piped.err;
    EXPECT_TRUE(piped.out == saved_snapshot({}, camera));
}

TEST_F(output_option, refusals_say_why_and_leave_the_output_as_it_was)
{
    // A copy of the sample, because one case aims the output at its own input through link.png.
    // The two names differ but lead to the same file, so comparing names alone would miss it.
    write_file(path("pic.vis"), read_file(camera));
    write_file(path("notes.txt"), "a text file, shorter than a row\n");
    fs::create_symlink(path("pic.vis"), path("link.png"));
    // Status 2 goes with a command line that is refused, status 1 with a picture that cannot be
    // read or written. Cases that name no output still check that o.png is untouched.
    const struct {
        std::vector<std::string> args;
        std::string output;  // the file that must be left as it was
        int status;
        std::string err;
    } cases[] = {
        {{"-o", path("o.png"), camera, camera}, path("o.png"), 2,
         "planeview: --output=FILE writes the PNG of one picture, and 2 names were given (--save=DIR saves each "
         "picture in a directory)\n"},
        {{"-o", path("o.png")}, path("o.png"), 2,
         "planeview: --output=FILE writes the PNG of one picture, and 0 names were given (--save=DIR saves each "
         "picture in a directory)\n"},
        {{"-o", path("o.png"), "--save=" + path("out"), camera}, path("o.png"), 2,
         "planeview: --output writes one PNG and shows nothing: only --input, --palette and --tall go with it\n"},
        {{"--display=window", "-o", path("o.png"), camera}, path("o.png"), 2,
         "planeview: --output writes one PNG and shows nothing: only --input, --palette and --tall go with it\n"},
        {{"-o"}, path("o.png"), 2, "planeview: option '-o' needs a value; planeview --help tells more\n"},
        {{"--output=", camera}, path("o.png"), 2, "planeview: --output needs a file name (- for standard output)\n"},
        {{"--save=-", camera}, path("o.png"), 2,
         "planeview: --save=- would make a directory named -: --output=- writes one picture's PNG to standard "
         "output (./- names such a directory)\n"},
        {{"-o", path("link.png"), path("pic.vis")}, path("pic.vis"), 1,
         "planeview: cannot write picture " + path("link.png") + ": the same file as " + path("pic.vis") + "\n"},
        {{"-o", path("o.png"), path("notes.txt")}, path("o.png"), 1,
         "planeview: " + path("notes.txt") + ": short file: 0 of 225 rows\nplaneview: no picture written to " +
             path("o.png") + ": " + path("notes.txt") + " gives no row\n"},
        {{"-o", path("o.png"), path("missing.vis")}, path("o.png"), 1,
         "planeview: " + path("missing.vis") + ": No such file or directory\n"},
    };
    // Read before the first run, so that the comparison is with the bytes as they were and not as
    // some case left them.
    const std::string picture = read_file(path("pic.vis"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        // Written anew for each case, so that damage done by one does not show up in the next.
        write_file(path("o.png"), "what was there");
        const program_result r = planeview(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(c.output == path("pic.vis") ? picture : "what was there", read_file(c.output));
        EXPECT_FALSE(fs::exists(path("-")));
        // The case that combines --output with --save must be refused before the directory is
        // made.
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

TEST_F(output_option, of_a_short_file_hold_the_rows_drawn_with_status_1)
{
    // Builds 100 rows of 256 bytes, each followed by an A, between a two-byte start and a final B:
    // 2 + 100 * 257 + 1 = 25703 bytes.
    std::string stream = "@A";
    for (int row = 0; row < 100; ++row)
        stream += std::string(256, '\x3f') + "A";
    write_file(path("short.vis"), stream + "B");
    const program_result r = planeview({"-o", path("short.png"), path("short.vis")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("planeview: " + path("short.vis") + ": short file: 100 of 225 rows\n", r.err);
    const auto png = testing_png::read_png(path("short.png"));
    // The picture keeps its full height of 225 although only 100 rows came. Rows count from 0, so
    // row 99 is the last one drawn and holds 255, while row 100 is the first without data and
    // stays 0.
    ASSERT_EQ(225, png.height);
    EXPECT_EQ(255, *png.at(64, 99));
    EXPECT_EQ(0, *png.at(64, 100));
}

} // namespace
} // namespace planeview
