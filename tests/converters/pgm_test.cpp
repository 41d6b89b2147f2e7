// Binary graymaps (PGM) by name: strip writes one (read back by netpbm, ImageMagick and our own header
// parser), rawtovis reads one, and refuses those that are not 256 wide with maxval 255.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "pgm/pgm_header.h"
#include "tests/converters/converter_programs.h"
#include "tests/support/skip.h"

namespace {

using namespace converter_tests;
// The path is joined at compile time, which works because SAMPLES_DIR expands to a string literal;
// the samples pointer from converter_programs.h could not be joined this way.
const char* const camera = SAMPLES_DIR "/camera.vis";

// A view without a copy: text must outlive the span, so pass a named string and not a temporary.
// The cast gives the header parser unsigned bytes where std::string holds char.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The raw image strip makes of the camera sample: 225 rows.
std::string camera_raw(const temp_dir& dir)
{
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a string. After a failed run the test goes on with
    // whatever read_file gives. camera.raw stays in dir, and equals_rawtovis_of_the_raw_image uses
    // it as an input.
    EXPECT_EQ(0, run_program({strip_program, camera, dir / "camera.raw"}).status);
    return read_file(dir / "camera.raw");
}

// The graymap must be the plain raw output with a header in front. The raw run gives the
// reference, so both outputs come from the same decoder and only the wrapping is under test.
TEST(strip_graymap, header_and_samples_by_our_reader)
{
    temp_dir dir;
    const std::string raw = camera_raw(dir);
    // The extension counts in upper, lower and mixed case. Each spelling names a new file in dir,
    // so no pass can read the output of another.
    for (const char* name : {"cam.pgm", "CAM.PGM", "cam.Pgm"}) {
        SCOPED_TRACE(name);
        const auto r = run_program({strip_program, camera, dir / name});
        ASSERT_EQ(0, r.status);
        EXPECT_EQ("", r.out + r.err);
        const std::string pgm = read_file(dir / name);
        const planeview::pgm::parse_result header = planeview::pgm::parse_header(bytes_of(pgm));
        // Fatal, because the fields below mean something only once the header has parsed
        // completely.
        ASSERT_EQ(planeview::pgm::parse_status::complete, header.status) << header.problem;
        EXPECT_EQ(256u, header.fields.width);
        EXPECT_EQ(225u, header.fields.height);
        EXPECT_EQ(255u, header.fields.maxval);
        // fields.size is the header's length in bytes, so the rest of the file must be the 225 x
        // 256 = 57600 raw samples and nothing after them. Comparing inside EXPECT_TRUE keeps a
        // mismatch from printing both images.
        EXPECT_TRUE(raw == pgm.substr(header.fields.size));
    }
    // Only the last extension counts.
    ASSERT_EQ(0, run_program({strip_program, camera, dir / "cam.pgm.raw"}).status);
    EXPECT_TRUE(raw == read_file(dir / "cam.pgm.raw"));
}

TEST(strip_graymap, read_back_by_netpbm)
{
    if (access("/usr/bin/pgmtoppm", X_OK) != 0)
        PLANEVIEW_SKIP("netpbm's pgmtoppm is not installed");
    temp_dir dir;
    const std::string raw = camera_raw(dir);
    ASSERT_EQ(0, run_program({strip_program, camera, dir / "cam.pgm"}).status);
    // Tinting with white leaves each gray as three equal bytes, so the graymap comes back as a P6
    // pixmap of the same size and maxval.
    const auto r = run_program({"/usr/bin/pgmtoppm", "white", dir / "cam.pgm"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::string header = "P6\n256 225\n255\n";
    // Checked before the loop below: 15 header bytes and 3 x 57600 sample bytes make 172815. With
    // that length settled, taking one byte in three gives exactly one value per pixel.
    ASSERT_EQ(header.size() + 3 * raw.size(), r.out.size());
    EXPECT_EQ(header, r.out.substr(0, header.size()));
    std::string gray;
    for (std::size_t i = header.size(); i < r.out.size(); i += 3)
        gray += r.out[i];
    EXPECT_TRUE(raw == gray);
}

TEST(strip_graymap, read_back_by_imagemagick)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        PLANEVIEW_SKIP("ImageMagick's convert is not installed");
    temp_dir dir;
    const std::string raw = camera_raw(dir);
    ASSERT_EQ(0, run_program({strip_program, camera, dir / "cam.pgm"}).status);
    // The size goes to a file of its own through info:, which leaves standard output to the bare
    // gray samples for a direct comparison with raw.
    const auto r = run_program({"/usr/bin/convert", dir / "cam.pgm", "-format", "%w %h", "-write", "info:" + dir / "size",
                                "gray:-"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("256 225", read_file(dir / "size"));
    EXPECT_TRUE(raw == r.out);
}

TEST(strip_graymap, partial_last_row_is_padded_with_black_and_told)
{
    temp_dir dir;
    std::string vis = "@A";
    // 300 samples make one full row and 44 of the next. Their values run from 1 to 63, so none is
    // black and the padding cannot be mistaken for picture data.
    for (int i = 0; i < 300; ++i)
        vis += static_cast<char>(1 + i % 63);
    write_file(dir / "in.vis", vis + "B");
    ASSERT_EQ(0, run_program({strip_program, dir / "in.vis", dir / "in.raw"}).status);
    const auto r = run_program({strip_program, dir / "in.vis", dir / "in.pgm"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("strip: " + dir / "in.pgm" + ": warning: the last row has 44 of 256 samples; padded with black\n", r.err);
    // The height counts the partial row, hence 2. Two rows hold 512 samples, so 512 - 300 = 212
    // zero bytes follow the raw image. The raw output itself stays unpadded.
    EXPECT_EQ(planeview::pgm::format_header(2) + read_file(dir / "in.raw") + std::string(212, '\0'), read_file(dir / "in.pgm"));
}

TEST(strip_graymap, no_rows_are_written_with_a_warning)
{
    temp_dir dir;
    // An empty file and a picture of markers alone both hold no samples. Either way the run
    // succeeds and leaves a header with height 0 and nothing behind it.
    for (const std::string& vis : {std::string(), std::string("@AB")}) {
        SCOPED_TRACE(testing::PrintToString(vis));
        std::filesystem::remove(dir / "e.pgm");  // the case before's output cannot stand in
        write_file(dir / "empty.vis", vis);
        const auto r = run_program({strip_program, dir / "empty.vis", dir / "e.pgm"});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("strip: " + dir / "e.pgm" + ": warning: no rows: a graymap of height 0, which most readers refuse\n",
                  r.err);
        EXPECT_EQ(planeview::pgm::format_header(0), read_file(dir / "e.pgm"));
    }
}

// The stream does not tell its number of rows, so the height is known only after decoding and the
// header has to be reached again. A FIFO does not allow that.
TEST(strip_graymap, output_that_cannot_seek_is_refused_before_it_is_opened)
{
    temp_dir dir;
    ASSERT_EQ(0, mkfifo((dir / "pipe.pgm").c_str(), 0600));
    // No reader: an open for writing would wait for ever.
    const auto r = run_program({"/usr/bin/timeout", "10", strip_program, camera, dir / "pipe.pgm"});
    // timeout exits with 124 when it has to stop the program, which tells a hang in open from an
    // ordinary wrong status.
    EXPECT_EQ(1, r.status) << (r.status == 124 ? "hung" : "");
    EXPECT_EQ("Cant Open Output File\n\n", r.out);
    EXPECT_EQ("strip: " + dir / "pipe.pgm" + ": a graymap is written to a file that can seek back to its header\n", r.err);
}

TEST(rawtovis_graymap, equals_rawtovis_of_the_raw_image)
{
    temp_dir dir;
    const std::string raw = camera_raw(dir);
    ASSERT_EQ(0, run_program({rawtovis_program, dir / "camera.raw", dir / "from_raw.vis"}).status);
    ASSERT_EQ(0, run_program({strip_program, camera, dir / "strip.pgm"}).status);
    // Comments may stand between the header's fields and after a value on the same line. The
    // samples begin right after the single newline that follows 255.
    write_file(dir / "commented.pgm", "P5\n# from a scanner\n256 225 # rows\n255\n" + raw);
    // The longest header read, as planeview reads it too.
    write_file(dir / "longest.pgm", "P5\n#" + std::string(4079, 'c') + "\n256 225\n255\n" + raw);
    for (const char* name : {"strip.pgm", "commented.pgm", "longest.pgm"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(dir / "from_pgm.vis");  // the case before's output cannot stand in
        const auto r = run_program({rawtovis_program, dir / name, dir / "from_pgm.vis"});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.out + r.err);
        EXPECT_TRUE(read_file(dir / "from_raw.vis") == read_file(dir / "from_pgm.vis"));
    }
}

TEST(rawtovis_graymap, bytes_beyond_the_picture_are_not_samples)
{
    temp_dir dir;
    // 0x84 >> 2 is 0x21, the sample value expected in the stream.
    const std::string row(256, '\x84');
    write_file(dir / "one_row.pgm", "P5 256 1 255\n" + row + "more of another picture");
    const auto r = run_program({rawtovis_program, dir / "one_row.pgm", dir / "out.vis"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.out + r.err);
    // One A opens the row and another follows its 256th sample, before the B. The text after the
    // row would show up as further samples if the height did not bound the reading.
    EXPECT_EQ("@A" + std::string(256, '\x21') + "AB", read_file(dir / "out.vis"));
}

TEST(rawtovis_graymap, height_0_is_an_empty_picture)
{
    temp_dir dir;
    // The second form has bytes after the header, which height 0 must keep out of the picture.
    for (const std::string& pgm : {std::string("P5 256 0 255\n"), std::string("P5\n256 0\n255\nnot samples")}) {
        SCOPED_TRACE(testing::PrintToString(pgm));
        std::filesystem::remove(dir / "out.vis");  // the case before's output cannot stand in
        write_file(dir / "empty.pgm", pgm);
        const auto r = run_program({rawtovis_program, dir / "empty.pgm", dir / "out.vis"});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.out + r.err);
        EXPECT_EQ("@AB", read_file(dir / "out.vis"));
    }
}

TEST(rawtovis_graymap, without_p5_the_file_is_read_as_raw_with_a_warning)
{
    temp_dir dir;
    // A first byte that is not P, a different P format, and a file that ends before the second
    // byte of the mark. The same bytes under a .raw name give the reference, so in the second case
    // the header text itself is converted as samples.
    for (const std::string& bytes : {std::string("\x01\x02\x80"), std::string("P6 256 1 255\n\xff"), std::string("P")}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::filesystem::remove(dir / "pgm.vis");  // the case before's output cannot stand in
        write_file(dir / "pic.raw", bytes);
        write_file(dir / "pic.pgm", bytes);
        ASSERT_EQ(0, run_program({rawtovis_program, dir / "pic.raw", dir / "raw.vis"}).status);
        const auto r = run_program({rawtovis_program, dir / "pic.pgm", dir / "pgm.vis"});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("rawtovis: " + dir / "pic.pgm" +
                      ": warning: not a binary graymap (no P5 at the start); read as a raw image\n",
                  r.err);
        EXPECT_EQ(read_file(dir / "raw.vis"), read_file(dir / "pgm.vis"));
    }
}

// reason is the part of the message after the file name, without the newline. name becomes part of
// the gtest test name, so it may hold only letters, digits and underscores.
struct refusal_case {
    const char* name;
    std::string content;
    std::string reason;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class rawtovis_refuses : public testing::TestWithParam<refusal_case> {};

TEST_P(rawtovis_refuses, with_status_1_and_no_output_file)
{
    temp_dir dir;
    write_file(dir / "in.pgm", GetParam().content);
    const auto r = run_program({rawtovis_program, dir / "in.pgm", dir / "out.vis"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("Cant Open Input File\n\n", r.out);
    EXPECT_EQ("rawtovis: " + dir / "in.pgm" + ": " + GetParam().reason + "\n", r.err);
    // The header has to be judged before the output is created; a refused input leaves not even an
    // empty file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.vis"));
}

// The wide and sixteen_bit headers are well formed but describe pictures that the stream's
// 256-sample rows of 8-bit grays do not fit; the others fail in the parsing. The last one has 4 +
// 4082 + 11 = 4097 header bytes, against the 4096 accepted in longest.pgm.
INSTANTIATE_TEST_SUITE_P(
    graymaps, rawtovis_refuses,
    testing::Values(
        refusal_case{"wide", "P5 640 480 255\n" + std::string(640, '\x80'), "width 640, not 256"},
        refusal_case{"sixteen_bit", "P5 256 1 65535\n" + std::string(512, '\x80'), "maxval 65535, not 255"},
        refusal_case{"width_not_a_number", "P5 wide 1 255\n", "width is not a number in range"},
        refusal_case{"maxval_run_into_samples", "P5 256 1 255\x80", "no whitespace after maxval"},
        refusal_case{"cut_inside_the_header", "P5 256 225", "the file ends inside the header"},
        // One byte beyond the longest header that planeview reads too.
        refusal_case{"header_beyond_the_limit", "P5\n#" + std::string(4082, 'c') + "\n256 1 255\n",
                     "header longer than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
