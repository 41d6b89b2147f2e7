// JPEG and WebP photos through their modules, against the same photos decoded to PNG by ImageMagick and
// read as PNG: a JPEG (any sampling, gray, progressive, turned by any Exif orientation) frames exactly
// as "convert photo.jpg -auto-orient photo.png" does, a lossless WebP exactly as its PNG, a lossy one
// as ImageMagick's decoding of it. Also the Exif orientation's reading, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/memory_input.h"
#include "render/photo_input.h"
#include "render/photo_orientation.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace planeview {
namespace {

using bytes = std::vector<std::uint8_t>;

bool has_convert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// convert's run of arguments; false when it failed.
bool convert(const std::string& arguments)
{
    return std::system(("convert " + arguments + " 2>/dev/null").c_str()) == 0;
}

bytes framed(photo_format format, const std::string& file, std::string& problem)
{
    memory_input input(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    return read_photo(format, input, problem);
}

bytes framed_file(photo_format format, const std::string& path)
{
    std::string problem;
    bytes samples = framed(format, testing_support::read_file(path), problem);
    EXPECT_EQ(framed_samples, samples.size()) << path << ": " << problem;
    return samples;
}

// How many samples differ.
int samples_apart(const bytes& a, const bytes& b)
{
    int apart = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        apart += a[i] != b[i] ? 1 : 0;
    return apart;
}

// The JPEG with an Exif segment first whose one tag, Orientation, is value, in big- or little-endian
// TIFF.
std::string with_orientation(const std::string& jpeg, int value, bool big_endian)
{
    const auto v = static_cast<char>(value);
    const std::string tiff = big_endian ? std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + v +
                                              std::string("\0\0\0\0\0\0", 6)
                                        : std::string("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18) + v +
                                              std::string("\0\0\0\0\0\0\0", 7);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = body.size() + 2;
    const std::string segment = std::string("\xff\xe1") + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff);
    return jpeg.substr(0, 2) + segment + body + jpeg.substr(2);
}

// A photo of smooth shapes and sharp edges, in colour and not symmetric in either direction, so that a
// wrong turn or a wrong decoding shows; small, so that a photo pixel is about a sample.
const char* const test_picture = "-size 214x150 plasma:red-blue -seed 7 -fill white -draw 'rectangle 20,10 60,40' "
                                 "-fill black -draw 'circle 150,100 170,120'";

TEST(read_photo, a_jpeg_frames_as_imagemagick_decodes_and_turns_it)
{
    if (!has_convert())
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    testing_support::temp_dir dir;
    const std::string source = dir / "source.png";
    ASSERT_TRUE(convert(std::string("-seed 3 ") + test_picture + " -depth 8 '" + source + "'"));
    const struct {
        const char* what;
        const char* options;
    } kinds[] = {
        {"4:2:0", "-quality 85"},
        {"4:4:4", "-quality 95 -sampling-factor 1x1"},
        {"4:2:2", "-quality 90 -sampling-factor 2x1"},
        {"gray", "-colorspace Gray -quality 90"},
        {"progressive", "-quality 80 -interlace JPEG"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string jpeg = dir / "photo.jpg";
        const std::string png = dir / "decoded.png";
        ASSERT_TRUE(convert("'" + source + "' " + kind.options + " '" + jpeg + "'"));
        ASSERT_TRUE(convert("'" + jpeg + "' -auto-orient '" + png + "'"));
        const bytes expected = framed_file(photo_format::png, png);
        EXPECT_EQ(0, samples_apart(expected, framed_file(photo_format::jpeg, jpeg)));
    }
    // Every orientation, tagged both ways round; the stored photo is the upright one turned back.
    const std::string stored = dir / "stored.jpg";
    ASSERT_TRUE(convert("'" + source + "' -quality 90 '" + stored + "'"));
    const std::string plain = testing_support::read_file(stored);
    bytes upright;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const bool big_endian : {true, false}) {
            SCOPED_TRACE(std::to_string(orientation) + (big_endian ? " MM" : " II"));
            const std::string jpeg = dir / "turned.jpg";
            const std::string png = dir / "turned.png";
            testing_support::write_file(jpeg, with_orientation(plain, orientation, big_endian));
            ASSERT_TRUE(convert("'" + jpeg + "' -auto-orient '" + png + "'"));
            const bytes expected = framed_file(photo_format::png, png);
            const bytes ours = framed_file(photo_format::jpeg, jpeg);
            EXPECT_EQ(0, samples_apart(expected, ours));
            if (orientation == 1)
                upright = ours;
            else  // the turn shows
            {
                EXPECT_LT(1000, samples_apart(upright, ours));
            }
        }
}

TEST(read_photo, a_webp_frames_as_its_png)
{
    if (!has_convert())
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    testing_support::temp_dir dir;
    const std::string source = dir / "source.png";
    const std::string clear = dir / "clear.png";
    ASSERT_TRUE(convert(std::string("-seed 3 ") + test_picture + " -depth 8 '" + source + "'"));
    // Alpha falling from opaque at the top to clear at the bottom: over black, as in a PNG.
    ASSERT_TRUE(convert("'" + source + "' \\( -size 214x150 gradient:white-black \\) -alpha off -compose CopyOpacity "
                        "-composite -depth 8 'PNG32:" + clear + "'"));
    const struct {
        const char* what;
        const std::string* from;
        const char* options;
    } kinds[] = {
        {"lossless", &source, "-define webp:lossless=true"},
        {"lossless with alpha", &clear, "-define webp:lossless=true"},
        {"lossy", &source, "-quality 80"},
        {"lossy with alpha", &clear, "-quality 80"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string webp = dir / "photo.webp";
        const std::string png = dir / "decoded.png";
        ASSERT_TRUE(convert("'" + *kind.from + "' " + kind.options + " '" + webp + "'"));
        ASSERT_TRUE(convert("'" + webp + "' -depth 8 'PNG32:" + png + "'"));
        const bytes ours = framed_file(photo_format::webp, webp);
        EXPECT_EQ(0, samples_apart(framed_file(photo_format::png, png), ours));
        // Lossless: the very pixels of the photo it was made from.
        if (std::string(kind.options).find("lossless") != std::string::npos) {
            EXPECT_EQ(0, samples_apart(framed_file(photo_format::png, *kind.from), ours));
        }
    }
}

TEST(exif_orientation, reads_the_tag_within_the_segment_only)
{
    using namespace std::string_literals;
    // An Exif segment's data: big-endian TIFF, one directory at 8 holding entries (12 bytes each).
    const auto exif = [](const std::string& entries, int count) {
        return "Exif\0\0MM\0\x2a\0\0\0\x08"s + static_cast<char>(count >> 8) + static_cast<char>(count & 0xff) +
               entries;
    };
    const std::string other_tag = "\x01\x0f\0\x02\0\0\0\x04Make"s;
    const std::string turned_short = "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"s;
    const struct {
        const char* what;
        std::string data;
        int orientation;
    } cases[] = {
        {"SHORT, first", exif(turned_short, 1), 6},
        {"after another tag", exif(other_tag + turned_short, 2), 6},
        {"LONG", exif("\x01\x12\0\x04\0\0\0\x01\0\0\0\x08"s, 1), 8},
        {"little-endian", "Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x03\0\0\0"s, 3},
        {"value 0", exif("\x01\x12\0\x03\0\0\0\x01\0\0\0\0"s, 1), 1},
        {"value 9", exif("\x01\x12\0\x03\0\0\0\x01\0\x09\0\0"s, 1), 1},
        {"of another type (ASCII)", exif("\x01\x12\0\x02\0\0\0\x01\x06\0\0\0"s, 1), 1},
        {"no tag", exif(other_tag, 1), 1},
        {"entry cut short", exif(turned_short.substr(0, 11), 1), 1},
        {"more entries counted than there are", exif(other_tag, 2000), 1},
        {"directory beyond the data", "Exif\0\0MM\0\x2a\xff\xff\xff\xf0"s, 1},
        {"not 42", "Exif\0\0MM\0\x2b\0\0\0\x08\0\x01"s + turned_short, 1},
        {"no byte order", "Exif\0\0XX\0\x2a\0\0\0\x08\0\x01"s + turned_short, 1},
        {"not Exif (XMP)", "http://ns.adobe.com/xap/1.0/\0"s + turned_short, 1},
        {"empty", ""s, 1},
    };
    for (const auto& c : cases) {
        const bytes data(c.data.begin(), c.data.end());
        EXPECT_EQ(c.orientation, exif_orientation(data)) << c.what;
    }
}

TEST(read_photo, refuses_jpegs_and_webps_it_cannot_frame_with_the_reason)
{
    if (!has_convert())
        PLANEVIEW_SKIP("ImageMagick (convert) is not installed");
    testing_support::temp_dir dir;
    ASSERT_TRUE(convert(std::string(test_picture) + " -quality 90 '" + (dir / "photo.jpg") + "'"));
    ASSERT_TRUE(convert(std::string(test_picture) + " -define webp:lossless=true '" + (dir / "photo.webp") + "'"));
    ASSERT_TRUE(convert(std::string(test_picture) + " -colorspace CMYK '" + (dir / "cmyk.jpg") + "'"));
    const std::string jpeg = testing_support::read_file(dir / "photo.jpg");
    const std::string webp = testing_support::read_file(dir / "photo.webp");
    ASSERT_EQ("VP8L", webp.substr(12, 4));  // a lossless WebP without extended chunks
    // The frame's sides in a JPEG's SOF0 set to 30000 x 30000; a VP8L header's to 16384 x 16384.
    std::string huge_jpeg = jpeg;
    const std::size_t frame = huge_jpeg.find("\xff\xc0");
    ASSERT_NE(std::string::npos, frame);
    huge_jpeg.replace(frame + 5, 4, "\x75\x30\x75\x30");
    std::string huge_webp = webp;
    huge_webp.replace(21, 3, "\xff\xff\xff");
    huge_webp[24] = static_cast<char>(huge_webp[24] | 0x0f);
    const struct {
        const char* what;
        photo_format format;
        std::string file;
        const char* problem;
    } cases[] = {
        {"JPEG cut short", photo_format::jpeg, jpeg.substr(0, jpeg.size() / 2), "file cut short"},
        {"JPEG header alone", photo_format::jpeg, jpeg.substr(0, 4), "file cut short"},
        {"JPEG too large", photo_format::jpeg, huge_jpeg, "image too large: 30000 x 30000"},
        {"CMYK JPEG", photo_format::jpeg, testing_support::read_file(dir / "cmyk.jpg"), "a CMYK JPEG, which is not read"},
        {"not a JPEG", photo_format::jpeg, std::string(600, 'x'), nullptr},
        {"WebP cut short", photo_format::webp, webp.substr(0, webp.size() / 2), "file cut short"},
        {"WebP header alone", photo_format::webp, webp.substr(0, 20), "file cut short"},
        {"WebP too large", photo_format::webp, huge_webp, "image too large: 16384 x 16384"},
        {"WebP damaged", photo_format::webp, webp.substr(0, 30) + std::string(webp.size() - 30, '\x55'), nullptr},
        {"not a WebP", photo_format::webp, std::string(600, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_TRUE(framed(c.format, c.file, problem).empty());
        if (c.problem) {
            EXPECT_EQ(c.problem, problem);
        } else {
            EXPECT_FALSE(problem.empty());
        }
    }
}

} // namespace
} // namespace planeview
