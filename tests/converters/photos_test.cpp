// rawtovis with a photo as file1: a PNG, JPEG or WebP, by its first bytes, is written as the stream of
// the raw image that the render core's framing makes of its pixels as ImageMagick decodes them
// (frame_photo), whatever its name and from standard input too; --input=raw keeps such bytes a raw
// image, a forced kind refuses another file, and a photo that cannot be read leaves no output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/converters/converter_programs.h"
#include "tests/support/skip.h"

namespace {

using namespace converter_tests;

bool convert(const std::string& arguments) { return std::system(("convert " + arguments + " 2>/dev/null").c_str()) == 0; }

// The stream file of a raw image, as the layout has it: @A, each sample's top six bits, A after every
// 256, then B.
std::string stream_of(const std::string& raw)
{
    std::string out = "@A";
    for (std::size_t i = 0; i < raw.size(); ++i) {
        out += static_cast<char>(static_cast<unsigned char>(raw[i]) >> 2);
        if ((i + 1) % 256 == 0)
            out += 'A';
    }
    return out + 'B';
}

// The raw image frame_photo makes of the photo's pixels, decoded and turned upright by ImageMagick.
std::string framed_by_imagemagick(const temp_dir& dir, const std::string& photo)
{
    const std::string size = dir / "size";
    const std::string pixels = dir / "pixels.rgba";
    if (!convert("'" + photo + "' -auto-orient -format '%w %h' info: > '" + size + "'") ||
        !convert("'" + photo + "' -auto-orient -depth 8 'rgba:" + pixels + "'"))
        return {};
    const std::string sides = read_file(size);
    const std::size_t space = sides.find(' ');
    const auto r = run_program({FRAME_PHOTO_PATH, sides.substr(0, space), sides.substr(space + 1), "rgba", pixels,
                                dir / "framed.raw"});
    return r.status == 0 ? read_file(dir / "framed.raw") : std::string();
}

TEST(rawtovis_photos, a_photo_is_written_as_the_stream_of_its_framed_pixels)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    temp_dir dir;
    const char* const picture = "-size 900x500 plasma:red-blue -fill white -draw 'rectangle 100,50 300,200'";
    const struct {
        const char* name;
        std::string options;
    } photos[] = {
        {"photo.png", " -depth 8 "},  // (a 16-bit PNG is scaled to 8 bits otherwise than ImageMagick scales it)
        {"clear.png", " -alpha set -channel A -fx 'i/w' +channel -depth 8 PNG32:"},
        {"photo.jpg", " -quality 85 "},
        {"tall.jpg", " -rotate 90 -quality 90 -interlace JPEG "},
        {"lossless.webp", " -define webp:lossless=true "},
        {"lossy.webp", " -quality 70 "},
    };
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.name);
        const std::string path = dir / photo.name;
        const std::string target = photo.options.ends_with(':') ? photo.options + path : photo.options + " '" + path + "'";
        ASSERT_TRUE(convert(std::string("-seed 5 ") + picture + target));
        const std::string framed = framed_by_imagemagick(dir, path);
        ASSERT_EQ(256u * 225u, framed.size());
        const auto r = run_program({rawtovis_program, path, dir / "out.vis"});
        EXPECT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ("", r.out + r.err);
        EXPECT_TRUE(stream_of(framed) == read_file(dir / "out.vis"));
        // Known by its bytes, not its name: under another name, and from standard input.
        std::filesystem::copy_file(path, dir / "renamed.raw", std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(0, run_program({rawtovis_program, dir / "renamed.raw", dir / "renamed.vis"}).status);
        EXPECT_TRUE(stream_of(framed) == read_file(dir / "renamed.vis"));
        ASSERT_EQ(0, run_program({rawtovis_program, "-", dir / "piped.vis"}, path).status);
        EXPECT_TRUE(stream_of(framed) == read_file(dir / "piped.vis"));
        // --input=raw: its bytes are samples.
        ASSERT_EQ(0, run_program({rawtovis_program, "--input=raw", path, dir / "raw.vis"}).status);
        EXPECT_TRUE(stream_of(read_file(path)) == read_file(dir / "raw.vis"));
    }
}

TEST(rawtovis_photos, a_photo_that_cannot_be_read_is_refused_before_the_output_is_opened)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    temp_dir dir;
    ASSERT_TRUE(convert("-size 300x200 plasma:green-yellow -quality 85 '" + (dir / "photo.jpg") + "'"));
    ASSERT_TRUE(convert("-size 300x200 plasma:green-yellow '" + (dir / "photo.png") + "'"));
    const std::string jpeg = read_file(dir / "photo.jpg");
    write_file(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 3));
    write_file(dir / "samples.raw", std::string(256 * 225, '\x80'));
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string file;
        std::string reason;
    } cases[] = {
        {"cut short", {}, dir / "cut.jpg", "cannot be read as JPEG: file cut short"},
        {"a PNG forced as JPEG", {"--input=jpeg"}, dir / "photo.png", "cannot be read as JPEG: Not a JPEG file"},
        {"a raw image forced as WebP", {"--input=webp"}, dir / "samples.raw", "cannot be read as WebP: Not a WebP file"},
        {"a JPEG forced as PGM", {"--input=pgm"}, dir / "photo.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{rawtovis_program};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.file);
        args.push_back(dir / "out.vis");
        const auto r = run_program(args);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("Cant Open Input File\n\n", r.out);
        if (!c.reason.empty()) {
            EXPECT_EQ("rawtovis: " + c.file + ": " + c.reason + "\n", r.err);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "out.vis"));
    }
    // A word --input does not take: the usage, status 2.
    const auto r = run_program({rawtovis_program, "--input=gif", dir / "photo.jpg", dir / "out.vis"});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("--input takes auto, raw, pgm, png, jpeg or webp, not 'gif'")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.vis"));
}

} // namespace
