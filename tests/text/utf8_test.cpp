/*
 * Runs decode_utf8 over two tables, one of whole characters and one of cut or malformed starts.
 * The checks are EXPECTs labelled with the row's what, so a failing row is named and the later
 * rows still run.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace planeview::text {
namespace {

TEST(decode_utf8, a_well_formed_character_gives_its_code_and_length)
{
    const struct {
        const char* what;
        // Built from a literal, the view ends at the first NUL: a row with a zero byte would be
        // cut there.
        std::string_view bytes;
        std::size_t length;
        // The payload bits joined: c3 a9 gives 0x03 << 6 | 0x29 = 0xe9, and the x after them must
        // not add to the length.
        char32_t code;
    } cases[] = {
        {"ASCII", "a", 1, 'a'},
        {"two bytes", "\xc3\xa9x", 2, 0xe9},
        {"three bytes", "\xe2\x82\xac", 3, 0x20ac},
        {"four bytes", "\xf0\x9f\x98\x80", 4, 0x1f600},
        {"largest", "\xf4\x8f\xbf\xbf", 4, 0x10ffff},
    };
    for (const auto& c : cases) {
        const utf8_char got = decode_utf8(c.bytes);
        EXPECT_EQ(utf8_char::ok, got.status) << c.what;
        EXPECT_EQ(c.length, got.length) << c.what;
        EXPECT_EQ(c.code, got.code) << c.what;
    }
}

// A cut character may still be completed by the bytes that follow; any other malformed start is
// invalid, one byte long.
TEST(decode_utf8, a_malformed_start_is_incomplete_or_invalid)
{
    // Some rows are well formed in their bit patterns and fail by value alone: ed a0 80 would give
    // 0xd800, f4 90 80 80 would give 0x110000.
    const struct {
        const char* what;
        std::string_view bytes;
        utf8_char::status_t status;
        // For a cut character, the bytes present: 3 for f0 9f 98.
        std::size_t length;
    } cases[] = {
        {"cut after the lead", "\xe2", utf8_char::incomplete, 1},
        {"cut inside", "\xf0\x9f\x98", utf8_char::incomplete, 3},
        {"stray continuation", "\x80", utf8_char::invalid, 1},
        {"overlong two", "\xc1\xbf", utf8_char::invalid, 1},
        {"overlong three", "\xe0\x80\xaf", utf8_char::invalid, 1},
        {"surrogate", "\xed\xa0\x80", utf8_char::invalid, 1},
        {"past U+10FFFF", "\xf4\x90\x80\x80", utf8_char::invalid, 1},
        {"lead then ASCII", "\xc3(", utf8_char::invalid, 1},
        {"no lead byte", "\xff", utf8_char::invalid, 1},
    };
    for (const auto& c : cases) {
        const utf8_char got = decode_utf8(c.bytes);
        EXPECT_EQ(c.status, got.status) << c.what;
        EXPECT_EQ(c.length, got.length) << c.what;
    }
}

} // namespace
} // namespace planeview::text
