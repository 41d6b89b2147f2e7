// Picture inputs: the kind rule, the look-ahead, and the rows of stream files, graymaps and raw images
// read through the byte inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/input_kind.h"
#include "render/lookahead_input.h"
#include "render/memory_input.h"
#include "render/pgm_row_source.h"
#include "render/raw_row_source.h"
#include "render/row_source_factory.h"
#include "render/stream_row_source.h"
#include "tests/stream/decode_by_rules.h"

namespace planeview {
namespace {

using bytes = std::vector<std::uint8_t>;

// A sample takes one byte, so the same number serves as bytes per row; the tests size their inputs
// and expected outputs in multiples of it.
constexpr std::size_t row_bytes = row_samples;

bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The first n bytes of b.
bytes first(const bytes& b, std::size_t n) { return {b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)}; }

// Every whole row the source gives, until it says there are no more.
bytes all_rows(row_source& rows)
{
    // A row is appended after next_row has returned true, so whatever a failed call may leave in
    // the buffer stays out of the result. The guard ends the loop after 100000 rows: a source that
    // never reports its end then fails the caller's comparison instead of hanging the test.
    bytes out;
    std::uint8_t row[row_samples];
    for (int guard = 0; guard < 100000 && rows.next_row(row); ++guard)
        out.insert(out.end(), row, row + row_samples);
    return out;
}

using testing_stream::decode_by_rules;

// A stream with samples, markers, other control codes and runs of every length, long ones included.
bytes random_stream(unsigned seed, std::size_t length)
{
    // The standard fixes the numbers mt19937 gives for a seed, and taking remainders avoids the
    // distributions, whose results differ between libraries. A failing seed therefore gives the
    // same stream again everywhere.
    std::mt19937 generator(seed);
    bytes out{'@', 'A'};
    while (out.size() < length) {
        // Of the 16 picks, 0 to 9 give a plain sample (0 to 63), 10 gives a code from 0x40 to
        // 0x7F, and 11 to 15 give a byte with the high bit set, which is a run. Runs are frequent
        // enough to follow one another and to cross row ends.
        const unsigned pick = generator() % 16;
        if (pick < 10)
            out.push_back(static_cast<std::uint8_t>(generator() % 64));
        else if (pick < 11)
            out.push_back(static_cast<std::uint8_t>(0x40 + generator() % 64));
        else
            out.push_back(static_cast<std::uint8_t>(0x80 | generator() % 128));
    }
    return out;
}

TEST(stream_row_source, rows_are_the_decoded_samples_in_256s)
{
    // The lengths go from 4917 bytes for seed 1 to 79340 for seed 20, so the streams end at many
    // different places within a row or a block of input.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const bytes stream = random_stream(seed, 1000 + seed * 3917);
        const bytes decoded = decode_by_rules(stream);
        SCOPED_TRACE(seed);
        memory_input input(stream);
        stream_row_source rows(input);
        const bytes got = all_rows(rows);
        // Dividing and multiplying back rounds down to whole rows: 1000 decoded samples would be 3
        // rows, 768 bytes, with the other 232 dropped. This has to be an ASSERT, because the
        // comparison below takes its length from got and would run past the end of decoded if got
        // were longer.
        ASSERT_EQ(decoded.size() / row_bytes * row_bytes, got.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), decoded.begin()));
    }
}

TEST(stream_row_source, short_and_odd_streams)
{
    const struct {
        const char* what;
        bytes stream;
        // Whole rows expected. In the last case 0x9F repeats 15 x 16 = 240 times and 0x91 repeats
        // 1 x 16 = 16 times, together the 256 samples of one row, with 0 as the value since no
        // sample came before.
        std::size_t rows;
    } cases[] = {
        {"empty", {}, 0},
        {"markers only", {'@', 'A', 'B'}, 0},
        {"one sample short of a row", [] { bytes b(255, 1); return b; }(), 0},
        // 0x9F: 15 x 16 = 240 repeats; 16 samples and 240 repeats make exactly one row.
        {"one row from a run", [] { bytes b(16, 2); b.push_back(0x9F); return b; }(), 1},
        {"a run before any sample repeats 0", {0x9F, 0x90 | 0x01}, 1},
    };
    for (const auto& c : cases) {
        memory_input input(c.stream);
        stream_row_source rows(input);
        const bytes got = all_rows(rows);
        EXPECT_EQ(c.rows * row_bytes, got.size()) << c.what;
        // The vector from decode_by_rules is a temporary, but it lives until the whole expression
        // has been evaluated, so its iterator stays valid during the comparison.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), decode_by_rules(c.stream).begin())) << c.what;
    }
}

TEST(stream_row_source, reads_no_more_input_than_the_rows_need)
{
    // A long stream of plain samples: two rows asked for, a block or so of the input read.
    const bytes stream(std::size_t{1} << 20, 5);
    memory_input input(stream);
    stream_row_source rows(input);
    std::uint8_t row[row_samples];
    ASSERT_TRUE(rows.next_row(row));
    ASSERT_TRUE(rows.next_row(row));
    bytes rest(stream.size());
    // What one read can still fetch shows how much the source took. Two rows need 512 of the
    // 1048576 bytes; more than 1032192 must be left, so reading ahead is allowed as long as it
    // stays below 16 KiB.
    EXPECT_GT(input.read(rest), stream.size() - std::size_t{16} * 1024);
}

TEST(raw_row_source, whole_rows_only)
{
    // Three rows and 100 bytes, 868 in all: the tail is too short for a row and must not come out,
    // neither cut short nor padded.
    bytes raw(row_bytes * 3 + 100);
    // As 7 is odd, any 256 bytes in succession are all different, so a row that starts at the
    // wrong offset cannot pass.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>(i * 7);
    memory_input input(raw);
    raw_row_source rows(input);
    const bytes got = all_rows(rows);
    EXPECT_EQ(first(raw, row_bytes * 3), got);
}

TEST(lookahead_input, peeked_bytes_are_read_again)
{
    for (const std::string text : {"", "@", "@A", "@A\x01\x02\x03"}) {
        const bytes all = bytes_of(text);
        memory_input input(all);
        lookahead_input ahead(input);
        // Asking for 2 bytes is allowed when the input has fewer: the empty text gives an empty
        // head and "@" a head of one byte.
        const auto head = ahead.peek(2);
        EXPECT_EQ(first(all, std::min<std::size_t>(2, all.size())), bytes(head.begin(), head.end()))
            << text;
        // Ten bytes are more than the longest text has, so a single read must deliver the peeked
        // bytes and those after them, in order and without repeating any. The resize then cuts the
        // buffer to the count that was read.
        bytes got(10);
        got.resize(ahead.read(got));
        EXPECT_EQ(all, got) << text;
        EXPECT_EQ(0u, ahead.read(got)) << text;
    }
}

TEST(choose_input, auto_reads_only_plain_non_raw_files_another_way)
{
    // With the automatic choice, name and bytes must agree before a file is read as anything but
    // raw: .vis with '@' first, or .pgm with "P5" first. Case is ignored in the extension and the
    // last one counts, so camera.vis.raw is raw, and a file called just "vis" has none. An
    // explicit choice overrides both name and bytes.
    const struct {
        input_choice choice;
        const char* name;
        const char* head;
        input_kind kind;
        // True where the automatic choice settles on raw although the bytes begin with "@A". It
        // stays false when raw was asked for explicitly, and for "@B".
        bool looks_like_stream;
    } cases[] = {
        {input_choice::automatic, "camera.vis", "@A", input_kind::stream, false},
        {input_choice::automatic, "dir/CAMERA.Vis", "@\x01", input_kind::stream, false},
        {input_choice::automatic, "camera.vis", "A@", input_kind::raw, false},
        {input_choice::automatic, "camera.vis", "", input_kind::raw, false},
        {input_choice::automatic, "camera.raw", "@A", input_kind::raw, true},
        {input_choice::automatic, "camera", "@A", input_kind::raw, true},
        {input_choice::automatic, "camera.vis.raw", "@A", input_kind::raw, true},
        {input_choice::automatic, "camera.raw", "@B", input_kind::raw, false},
        {input_choice::automatic, "photo.pgm", "P5", input_kind::pgm, false},
        {input_choice::automatic, "photo.PGM", "P5", input_kind::pgm, false},
        {input_choice::automatic, "photo.pgm", "P2", input_kind::raw, false},
        {input_choice::automatic, "photo.pgm", "P", input_kind::raw, false},
        {input_choice::automatic, "photo.raw", "P5", input_kind::raw, false},
        {input_choice::automatic, "photo.pgm", "@A", input_kind::raw, true},
        {input_choice::automatic, "vis", "@A", input_kind::raw, true},
        {input_choice::raw, "camera.vis", "@A", input_kind::raw, false},
        {input_choice::stream, "camera.raw", "\x01\x02", input_kind::stream, false},
        {input_choice::pgm, "photo.raw", "@A", input_kind::pgm, false},
    };
    for (const auto& c : cases) {
        const std::string head = c.head;
        const bytes h = bytes_of(head);
        const input_decision d = choose_input(c.choice, c.name, h);
        EXPECT_EQ(c.kind, d.kind) << c.name << " " << head;
        EXPECT_EQ(c.looks_like_stream, d.looks_like_stream) << c.name << " " << head;
    }
}

// Standard input has no name: auto goes by the bytes, and a lone "P5" or "@" may be samples.
TEST(choose_input, standard_input_by_its_first_bytes)
{
    const struct {
        input_choice choice;
        // A std::string rather than a literal pointer, so that a head can hold zero bytes: the
        // case of three zeros gives its length explicitly, as it would otherwise end at the first
        // one.
        std::string head;
        input_kind kind;
    } cases[] = {
        {input_choice::automatic, "@A\x04", input_kind::stream},
        {input_choice::automatic, "@AB", input_kind::stream},
        {input_choice::automatic, "@B\x04", input_kind::raw},
        {input_choice::automatic, "@", input_kind::raw},
        {input_choice::automatic, "P5 ", input_kind::pgm},
        {input_choice::automatic, "P5\n", input_kind::pgm},
        {input_choice::automatic, "P5#", input_kind::pgm},
        {input_choice::automatic, "P5", input_kind::raw},
        {input_choice::automatic, "P55", input_kind::raw},
        {input_choice::automatic, "P2 ", input_kind::raw},
        {input_choice::automatic, std::string("\0\0\0", 3), input_kind::raw},
        {input_choice::automatic, "", input_kind::raw},
        {input_choice::raw, "@A\x04", input_kind::raw},
        {input_choice::stream, "P5 ", input_kind::stream},
        {input_choice::pgm, "@A\x04", input_kind::pgm},
    };
    for (const auto& c : cases) {
        const input_decision d = choose_unnamed_input(c.choice, bytes_of(c.head));
        EXPECT_EQ(c.kind, d.kind) << c.head;
        // Expected false throughout, even for "@A" bytes that an explicit choice reads as raw or
        // as a graymap.
        EXPECT_FALSE(d.looks_like_stream) << c.head;
    }
}

TEST(pgm_row_source, samples_after_the_header_are_the_rows)
{
    bytes samples(row_bytes * 5);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 13 + 1);
    // The number of rows is the smaller of the header's height and the whole rows present: height
    // 3 stops after 3 of the 5 rows, and 522 sample bytes give 2 rows with 10 bytes left over. The
    // longest header is 4 + 4081 + 11 = 4096 bytes, counting "P5\n#", the comment's text and the
    // rest from its line end on.
    const struct {
        const char* what;
        std::string header;
        std::size_t sample_bytes;  // of the five rows above, after the header
        std::size_t rows;
    } cases[] = {
        {"plain", "P5 256 5 255\n", samples.size(), 5},
        {"comments", "P5\n# scanner\n256 # width\n5\n255\n", samples.size(), 5},
        {"height limits the rows", "P5 256 3 255\n", samples.size(), 3},
        {"samples end early", "P5 256 5 255\n", row_bytes * 2 + 10, 2},
        {"height 0", "P5 256 0 255\n", samples.size(), 0},
        {"a header longer than a read", "P5\n#" + std::string(1500, 'c') + "\n256 5 255\n", samples.size(), 5},
        {"the longest header, 4096 bytes", "P5\n#" + std::string(4081, 'c') + "\n256 5 255\n", samples.size(), 5},
    };
    for (const auto& c : cases) {
        bytes file = bytes_of(c.header);
        file.insert(file.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(c.sample_bytes));
        memory_input input(file);
        pgm_row_source rows(input);
        // The header has to be read before the first row, as this leaves the input at the first
        // sample. An empty string means that it was accepted; otherwise the text is the problem.
        ASSERT_EQ("", rows.read_header()) << c.what;
        EXPECT_EQ(first(samples, row_bytes * c.rows), all_rows(rows))
            << c.what;
    }
}

TEST(pgm_row_source, headers_not_of_our_pictures_are_refused)
{
    const struct {
        // The files with a wrong width or maxval carry all the samples their headers promise, two
        // bytes each for maxval 65535, so the header alone is at fault. The last header is one
        // byte over the limit: 4 + 4082 + 11 = 4097.
        std::string file;
        std::string problem;
    } cases[] = {
        {"P5 255 225 255\n" + std::string(std::size_t{255} * 225, '\0'), "width 255, not 256"},
        {"P5 256 225 65535\n" + std::string(row_bytes * 2 * 225, '\0'), "maxval 65535, not 255"},
        {"P5 256 225", "truncated header"},
        {"P5\n# only a comment", "truncated header"},
        {"", "truncated header"},
        {"P2 256 225 255\n", "not a binary graymap (no P5 at the start)"},
        {"P5 256 two 255\n", "height is not a number in range"},
        {"P5\n#" + std::string(4082, 'c') + "\n256 5 255\n", "header longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        const bytes file = bytes_of(c.file);
        memory_input input(file);
        std::string problem;
        // The factory reads the graymap's header itself, so a bad one shows up here as a null
        // source with the reason in problem, before any row is asked for.
        EXPECT_EQ(nullptr, make_row_source(input_kind::pgm, input, problem)) << c.problem;
        EXPECT_EQ(c.problem, problem);
    }
}

TEST(make_row_source, each_kind_reads_its_own_way)
{
    // "@A" then samples of 1: as a stream, rows of 4; as raw, the bytes themselves.
    bytes file{'@', 'A'};
    // 512 samples are exactly two rows for the stream, whose two leading markers give no samples.
    // Raw counts the markers as samples, so its rows start with '@' and 'A' and the last two of
    // the 514 bytes are left over.
    file.insert(file.end(), row_bytes * 2, 1);
    for (const input_kind kind : {input_kind::raw, input_kind::stream}) {
        memory_input input(file);
        std::string problem;
        const auto rows = make_row_source(kind, input, problem);
        ASSERT_NE(nullptr, rows);
        const bytes got = all_rows(*rows);
        if (kind == input_kind::stream)
            EXPECT_EQ(bytes(row_bytes * 2, 4), got);
        else
            EXPECT_EQ(first(file, row_bytes * 2), got);
    }
}

} // namespace
} // namespace planeview
