// The built program's inputs: stream files and PGMs beside raw images, the kind rule of --input, the
// refusals and warnings, short files of every kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/skip.h"
#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

constexpr const char* samples = SAMPLES_DIR;

// A stream of samples, markers, other control codes and runs of every length, starting with '@', that
// decodes to at least samples_wanted samples.
std::string random_stream(unsigned seed, std::size_t samples_wanted)
{
    std::mt19937 generator(seed);
    std::string out = "@A";
    std::size_t decoded = 0;
    while (decoded < samples_wanted) {
        const unsigned pick = generator() % 16;
        unsigned c = 0;
        if (pick < 10) {
            c = generator() % 64;
            ++decoded;
        } else if (pick < 11) {
            c = 0x40 + generator() % 64;
        } else {
            c = 0x80 | (generator() % 128);
            decoded += std::size_t{c & 0x0F} * ((c & 0x10) ? 16 : 1);
        }
        out += static_cast<char>(c);
    }
    return out;
}

class inputs : public program {
protected:
    // strip's output for the stream file.
    std::string stripped(const std::string& stream_file)
    {
        const std::string raw = path("stripped.raw");
        const program_result r = run({STRIP_PATH, stream_file, raw});
        EXPECT_EQ(0, r.status) << r.out;
        return read_file(raw);
    }

    // The snapshot's bytes of one file shown with the extra options, saved in a directory of its own.
    std::string snapshot_of(const std::string& file, const std::vector<std::string>& options = {})
    {
        const std::string out = path("shot" + std::to_string(++shots_));
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none", "--save=" + out};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(file);
        last_ = run(args);
        EXPECT_EQ(0, last_.status) << file << last_.out << last_.err;
        const std::vector<std::string> saved = testing_support::sorted_names(out);
        return saved.size() == 1 ? read_file(out + "/" + saved[0]) : "";
    }

    program_result last_;
    int shots_ = 0;
};

TEST_F(inputs, stream_files_show_the_image_strip_writes)
{
    std::vector<std::string> streams{std::string(samples) + "/camera.vis", std::string(samples) + "/astronaut.vis"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        streams.push_back(path("random" + std::to_string(seed) + ".VIS"));
        write_file(streams.back(), random_stream(seed, 256 * 225 + seed * 1000));
    }
    for (const std::string& stream : streams) {
        SCOPED_TRACE(stream);
        write_file(path("image.raw"), stripped(stream));
        const std::string from_stream = snapshot_of(stream);
        EXPECT_EQ("", last_.err);
        const std::string from_raw = snapshot_of(path("image.raw"));
        ASSERT_FALSE(from_raw.empty());
        EXPECT_EQ(from_raw, from_stream);
        // Forced, under any name.
        write_file(path("image.bin"), read_file(stream));
        EXPECT_EQ(from_raw, snapshot_of(path("image.bin"), {"--input=stream"}));
    }
}

TEST_F(inputs, a_pgm_shows_as_its_raw_image)
{
    const std::string tall = read_file(std::string(samples) + "/camera-tall.raw");
    // cppcheck takes the call for an assignment to tall.
    // cppcheck-suppress redundantAssignment
    const std::string raw = tall.substr(0, std::size_t{256} * 225);
    write_file(path("camera.raw"), raw);
    const std::string from_raw = snapshot_of(path("camera.raw"));
    ASSERT_FALSE(from_raw.empty());
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"plain", "P5\n256 225\n255\n" + raw},
        {"comments", "P5\n# made by a scanner\n256 # wide\n225\n255\n" + raw},
        {"taller than the screen", "P5 256 " + std::to_string(tall.size() / 256) + " 255\n" + tall},
    };
    for (const auto& c : cases) {
        write_file(path("camera.pgm"), c.file);
        EXPECT_EQ(from_raw, snapshot_of(path("camera.pgm"))) << c.what;
        EXPECT_EQ("", last_.err) << c.what;
        write_file(path("camera.data"), c.file);
        EXPECT_EQ(from_raw, snapshot_of(path("camera.data"), {"--input=pgm"})) << c.what;
    }
}

TEST_F(inputs, a_pgm_not_of_our_shape_is_refused_as_a_file_that_cannot_be_opened)
{
    const std::string raw = worked::uniform_raw(128);
    const struct {
        const char* name;
        const char* shown;  // the name as the message writes it
        std::string bytes;
        std::vector<std::string> options;
        const char* problem;
    } cases[] = {
        {"narrow.pgm", "narrow.pgm", "P5 255 225 255\n" + raw, {}, "width 255, not 256"},
        {"deep.pgm", "deep.pgm", "P5 256 225 65535\n" + raw + raw, {}, "maxval 65535, not 255"},
        {"cut.pgm", "cut.pgm", "P5\n256 225", {}, "truncated header"},
        {"ascii.pgm", "ascii.pgm", "P2 256 225 255\n0 0 0\n", {"--input=pgm"},
         "not a binary graymap (no P5 at the start)"},
        {"odd\x1b]2;x\a.pgm", "odd\\e]2;x\\a.pgm", "P5 256 225 1\n" + raw, {}, "maxval 1, not 255"},
    };
    // Good PGMs around the bad one, so that --input=pgm reads them too.
    write_file(path("before.pgm"), "P5 256 225 255\n" + raw);
    write_file(path("after.pgm"), "P5 256 225 255\n" + raw);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::remove_all(path("out"));
        write_file(path(c.name), c.bytes);
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none", "--save=" + path("out")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {path("before.pgm"), path(c.name), path("after.pgm")});
        const program_result r = run(args);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(open_failure, r.out);
        EXPECT_EQ("planeview: " + path(c.shown) + ": cannot be read as PGM: " + c.problem + "\n", r.err);
        EXPECT_EQ(std::vector<std::string>{"before.png"}, snapshots());
    }
}

TEST_F(inputs, a_stream_given_as_raw_is_drawn_as_raw_with_a_warning)
{
    const std::string stream = read_file(std::string(samples) + "/camera.vis");
    write_file(path("camera.raw"), stream);
    const std::string as_raw = snapshot_of(path("camera.raw"), {"--input=raw"});
    EXPECT_EQ("", last_.err);
    EXPECT_EQ(as_raw, snapshot_of(path("camera.raw")));
    EXPECT_EQ("planeview: " + path("camera.raw") +
                  ": starts like a stream file but is shown as a raw image; --input=stream reads it as a stream\n",
              last_.err);
    // Only the first bytes count: a .vis file that does not start with '@' is plain raw, no warning.
    write_file(path("other.vis"), std::string(1, '\x01') + stream);
    snapshot_of(path("other.vis"));
    EXPECT_EQ("", last_.err);
}

TEST_F(inputs, short_files_of_every_kind_end_the_run_named_on_standard_error)
{
    std::string stream_100_rows = "@A";
    for (int row = 0; row < 100; ++row)
        stream_100_rows += std::string(256, '\x10') + "A";
    const struct {
        const char* name;
        std::string bytes;
        int rows;
    } cases[] = {
        {"short.vis", stream_100_rows + "B", 100},
        {"short.pgm", "P5 256 225 255\n" + std::string(std::size_t{256} * 7 + 3, '\x40'), 7},
        {"low.pgm", "P5 256 12 255\n" + worked::uniform_raw(64), 12},
        {"short.raw", std::string(std::size_t{256} * 30, '\x40'), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path("out"));
        write_file(path("bright.raw"), worked::uniform_raw(255));
        write_file(path(c.name), c.bytes);
        const program_result r = view({path("bright.raw"), path(c.name), path("bright.raw")});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(short_row, r.out);
        EXPECT_EQ("planeview: " + path(c.name) + ": short file: " + std::to_string(c.rows) + " of 225 rows\n",
                  r.err);
        const std::string stem = fs::path(c.name).stem();
        ASSERT_EQ((std::vector<std::string>{"bright.png", stem + ".png"}), snapshots());
        // The rows drawn are dark (every sample 64 or less), those below keep the bright picture.
        const std::vector<int> levels = snapshot_levels(snapshot(stem));
        for (int y = 0; y < worked::rows; ++y)
            ASSERT_EQ(y < c.rows, at(levels)(320, y) < 7) << y;
    }
}

} // namespace
} // namespace planeview

namespace planeview {
namespace {

TEST_F(inputs, a_png_is_framed_as_the_photo_recipe_frames_a_photo)
{
    // A PNG: planeview's own snapshot of a white picture, 640 x 225 of 255. Framed, it is white in the
    // shown columns with the unshown ones black, as the recipe's raw image of it would be.
    write_file(path("white.raw"), worked::uniform_raw(255));
    ASSERT_EQ(0, view({path("white.raw")}).status);
    fs::rename(snapshot("white"), path("white.png"));
    std::string framed;
    for (int y = 0; y < worked::rows; ++y)
        for (int x = 0; x < 256; ++x)
            framed += static_cast<char>(x < 23 || x > 236 ? 0 : x == 23 || x == 236 ? 170 : 255);
    write_file(path("framed.raw"), framed);
    const std::string expected = snapshot_of(path("framed.raw"));
    ASSERT_FALSE(expected.empty());
    // By its signature under auto, whatever its name; and under --input=png.
    fs::copy_file(path("white.png"), path("white.raw.bak"));
    EXPECT_EQ(expected, snapshot_of(path("white.png")));
    EXPECT_EQ(expected, snapshot_of(path("white.raw.bak")));
    EXPECT_EQ(expected, snapshot_of(path("white.png"), {"--input=png"}));
    EXPECT_EQ("", last_.err);

    // Forced on a file that is no PNG: refused, as a PGM of the wrong shape is.
    const program_result r = run({PLANEVIEW_PATH, "--display=none", "--input=png", path("framed.raw")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(open_failure, r.out);
    EXPECT_EQ("planeview: " + path("framed.raw") + ": cannot be read as PNG: Not a PNG file\n", r.err);
}

TEST_F(inputs, a_jpeg_and_a_webp_are_drawn_as_their_pngs_made_by_imagemagick)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    const auto convert = [](const std::string& arguments) {
        return std::system(("convert " + arguments + " 2>/dev/null").c_str()) == 0;
    };
    ASSERT_TRUE(convert("-size 500x300 plasma:yellow-navy -depth 8 '" + path("source.png") + "'"));
    ASSERT_TRUE(convert("'" + path("source.png") + "' -quality 85 '" + path("photo.jpg") + "'"));
    ASSERT_TRUE(convert("'" + path("photo.jpg") + "' -auto-orient '" + path("from-jpeg.png") + "'"));
    ASSERT_TRUE(convert("'" + path("source.png") + "' -define webp:lossless=true '" + path("photo.webp") + "'"));
    const struct {
        const char* photo;
        const char* png;  // the same pixels
        const char* kind;
        const char* format;
    } cases[] = {
        {"photo.jpg", "from-jpeg.png", "jpeg", "JPEG"},
        {"photo.webp", "source.png", "webp", "WebP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const std::string expected = snapshot_of(path(c.png));
        ASSERT_FALSE(expected.empty());
        // By its signature under auto, whatever its name, and under its --input.
        fs::copy_file(path(c.photo), path(std::string(c.photo) + ".raw"));
        EXPECT_EQ(expected, snapshot_of(path(c.photo)));
        EXPECT_EQ(expected, snapshot_of(path(std::string(c.photo) + ".raw")));
        EXPECT_EQ(expected, snapshot_of(path(c.photo), {std::string("--input=") + c.kind}));
        EXPECT_EQ("", last_.err);
        // --input=raw draws its bytes as samples instead (as far as they go: the whole picture, or a
        // short file's rows).
        const std::string raw_shot = path(std::string("raw-") + c.kind);
        const program_result raw =
            run({PLANEVIEW_PATH, "--display=none", "--input=raw", "--save=" + raw_shot, path(c.photo)});
        EXPECT_TRUE(raw.status == 0 || raw.err.find(": short file: ") != std::string::npos) << raw.err;
        const std::vector<std::string> saved = testing_support::sorted_names(raw_shot);
        ASSERT_EQ(1u, saved.size());
        EXPECT_NE(expected, read_file(raw_shot + "/" + saved[0]));
        // Forced on a file that is not of the format, or on a photo of another: refused before reading it.
        for (const char* other : {"source.png", "from-jpeg.png"}) {
            const program_result r =
                run({PLANEVIEW_PATH, "--display=none", std::string("--input=") + c.kind, path(other)});
            EXPECT_EQ(1, r.status);
            EXPECT_EQ(open_failure, r.out);
            EXPECT_EQ("planeview: " + path(other) + ": cannot be read as " + c.format + ": Not a " + c.format + " file\n",
                      r.err);
        }
    }
}

TEST_F(inputs, other_photo_formats_are_refused_with_their_name_and_the_way_to_read_them)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string head;
        const char* format;
        const char* extension;  // in the message's example
    } cases[] = {
        {"anim.gif", "GIF89a\x40\x01\xf0\0"s, "GIF", "gif"},
        {"scan.tif", "II*\0\x08\0\0\0"s, "TIFF", "tif"},
        {"paint.bmp", "BM\x36\x10\x0e\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s, "BMP", "bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Long enough to be drawn whole were it read as a raw image.
        const std::string bytes = c.head + std::string(256 * 225, '\x80');
        write_file(path(c.name), bytes);
        const program_result r = run({PLANEVIEW_PATH, "--display=none", path(c.name)});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(open_failure, r.out);
        EXPECT_EQ("planeview: " + path(c.name) + ": a " + c.format +
                      " file, which is not read: make it a PNG (convert photo." + c.extension +
                      " photo.png; planeview(1) shows more) or read it with --input=raw\n",
                  r.err);
        // As the message says, --input=raw draws it anyway.
        EXPECT_FALSE(snapshot_of(path(c.name), {"--input=raw"}).empty());
    }
}

} // namespace
} // namespace planeview
