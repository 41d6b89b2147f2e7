/*
 * Feeds PGM header texts to the parser and checks the three outcomes: complete with fields and
 * size, incomplete when more bytes could still finish the header, and bad with a reason. Further
 * tests pin the length limit, the narrower rules for accepted pictures, and the round trip from
 * format_header back through parse_header. The parser sees raw bytes, so each text first passes
 * through bytes_of.
 */
#include "pgm/pgm_header.h"

#include <gtest/gtest.h>

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    // The span only views the string and must not outlive it. A temporary passed inside the
    // parse_header call lives until that full expression ends, which is long enough for the parse.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(pgm_header, complete_headers_give_fields_and_size)
{
    struct {
        std::string text;
        std::uint64_t width, height, maxval;
        // Counts everything up to and including the single whitespace after maxval, comments too,
        // but no pixel byte. In the first case "P5 256 225 255 " is 15 bytes, and the \x01 behind
        // it is not counted.
        std::size_t size;
    } const cases[] = {
        {"P5 256 225 255 \x01", 256, 225, 255, 15},
        {"P5\n# made by a scanner\n256 2\n# late comment\n255\n\xff", 256, 2, 255, 48},
        {"P5\t255\r\n3 65535\n", 255, 3, 65535, 16},
        {"P5#c\n1 1 1\n", 1, 1, 1, 11},
    };
    for (const auto& c : cases) {
        const planeview::pgm::parse_result r = planeview::pgm::parse_header(bytes_of(c.text));
        ASSERT_EQ(planeview::pgm::parse_status::complete, r.status) << c.text << r.problem;
        EXPECT_EQ(c.width, r.fields.width);
        EXPECT_EQ(c.height, r.fields.height);
        EXPECT_EQ(c.maxval, r.fields.maxval);
        EXPECT_EQ(c.size, r.fields.size) << c.text;
    }
}

TEST(pgm_header, cut_headers_need_more_bytes)
{
    // "P5 256 225 255" is still open because maxval could go on with another digit; only
    // whitespace after it ends the header.
    for (const std::string text : {"", "P", "P5", "P5 256", "P5 256 225 255", "P5 256 # comment"})
        EXPECT_EQ(planeview::pgm::parse_status::incomplete, planeview::pgm::parse_header(bytes_of(text)).status) << text;
}

TEST(pgm_header, broken_headers_are_refused_with_a_reason)
{
    // Among the limits: maxval 65536 is one above the largest accepted, and a width of eleven
    // nines is refused, while ten nines pass as a height in the round trip below.
    for (const std::string text : {"P6 256 225 255\n", "@A\x01\x02", "P55 225 255\n", "P5 x 225 255\n",
                                   "P5 256 -1 255\n", "P5 256 225 255x", "P5 0 225 255\n",
                                   "P5 256 225 0\n", "P5 256 225 65536\n", "P5 99999999999 1 255\n"}) {
        const planeview::pgm::parse_result r = planeview::pgm::parse_header(bytes_of(text));
        EXPECT_EQ(planeview::pgm::parse_status::bad, r.status) << text;
        EXPECT_FALSE(r.problem.empty()) << text;
    }
}

TEST(pgm_header, headers_end_within_4096_bytes)
{
    // "P5\n#" COMMENT "\n256 1 255\n": 15 bytes and the comment.
    const auto header_of = [](std::size_t size) { return "P5\n#" + std::string(size - 15, 'c') + "\n256 1 255\n"; };
    const std::string longest = header_of(planeview::pgm::most_header_bytes);
    const planeview::pgm::parse_result r = planeview::pgm::parse_header(bytes_of(longest + "\x80\x80"));
    ASSERT_EQ(planeview::pgm::parse_status::complete, r.status) << r.problem;
    EXPECT_EQ(planeview::pgm::most_header_bytes, r.fields.size);

    // One byte longer is refused as soon as the limit is reached; before that it is only incomplete.
    const std::string longer = header_of(planeview::pgm::most_header_bytes + 1);
    // At 4097 bytes the closing newline is the one byte too many. The first 4096 bytes end in
    // "255", which would otherwise be incomplete, so the limit has to win over asking for more.
    for (const std::size_t given : {planeview::pgm::most_header_bytes, longer.size()}) {
        const planeview::pgm::parse_result refused = planeview::pgm::parse_header(bytes_of(longer.substr(0, given)));
        EXPECT_EQ(planeview::pgm::parse_status::bad, refused.status) << given;
        EXPECT_EQ("header longer than 4096 bytes", refused.problem);
    }
    EXPECT_EQ(planeview::pgm::parse_status::incomplete,
              planeview::pgm::parse_header(bytes_of(longer.substr(0, planeview::pgm::most_header_bytes - 1))).status);
}

TEST(pgm_header, only_256_wide_maxval_255_pictures_are_ours)
{
    EXPECT_EQ("", planeview::pgm::picture_problem({256, 7, 255, 15}));
    EXPECT_EQ("width 255, not 256", planeview::pgm::picture_problem({255, 7, 255, 15}));
    EXPECT_EQ("maxval 65535, not 255", planeview::pgm::picture_problem({256, 7, 65535, 15}));
}

TEST(pgm_header, formatted_header_has_a_fixed_size_and_parses_back)
{
    // The size must not depend on the number of rows, from one digit to ten, so a header can be
    // overwritten in place once the count is known. Zero rows is a valid height here, unlike a
    // zero width or maxval.
    for (const std::uint64_t rows : {0ULL, 225ULL, 9999999999ULL}) {
        const std::string text = planeview::pgm::format_header(rows);
        EXPECT_EQ(planeview::pgm::fixed_header_size, text.size());
        const planeview::pgm::parse_result r = planeview::pgm::parse_header(bytes_of(text + "\x10"));
        ASSERT_EQ(planeview::pgm::parse_status::complete, r.status) << r.problem;
        EXPECT_EQ(rows, r.fields.height);
        EXPECT_EQ(planeview::pgm::fixed_header_size, r.fields.size);
        EXPECT_EQ("", planeview::pgm::picture_problem(r.fields));
    }
}

} // namespace
