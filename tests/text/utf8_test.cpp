/*
 * Runs decode_utf8 over a table of byte strings and checks what it says of the first character in
 * each: its status, its length in bytes and, when it is whole, its code point.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace planeview::text {
namespace {

TEST(decode_utf8, tells_characters_their_starts_and_malformed_bytes_apart)
{
    const struct {
        const char* what;
        std::string_view bytes;
        utf8_char::status_t status;
        // For a whole character, the bytes it takes, so 2 for "\xc3\xa9x" with the x left over;
        // for a cut one, the bytes present; for an invalid one 1, even where three or four
        // malformed bytes follow each other.
        std::size_t length;
        char32_t code;
    } cases[] = {
        {"ASCII", "a", utf8_char::ok, 1, 'a'},
        {"two bytes", "\xc3\xa9x", utf8_char::ok, 2, 0xe9},
        {"three bytes", "\xe2\x82\xac", utf8_char::ok, 3, 0x20ac},
        {"four bytes", "\xf0\x9f\x98\x80", utf8_char::ok, 4, 0x1f600},
        {"largest", "\xf4\x8f\xbf\xbf", utf8_char::ok, 4, 0x10ffff},
        {"cut after the lead", "\xe2", utf8_char::incomplete, 1, 0},
        {"cut inside", "\xf0\x9f\x98", utf8_char::incomplete, 3, 0},
        {"stray continuation", "\x80", utf8_char::invalid, 1, 0},
        {"overlong two", "\xc1\xbf", utf8_char::invalid, 1, 0},
        {"overlong three", "\xe0\x80\xaf", utf8_char::invalid, 1, 0},
        {"surrogate", "\xed\xa0\x80", utf8_char::invalid, 1, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", utf8_char::invalid, 1, 0},
        {"lead then ASCII", "\xc3(", utf8_char::invalid, 1, 0},
        {"no lead byte", "\xff", utf8_char::invalid, 1, 0},
    };
    for (const auto& c : cases) {
        const utf8_char got = decode_utf8(c.bytes);
        EXPECT_EQ(c.status, got.status) << c.what;
        EXPECT_EQ(c.length, got.length) << c.what;
        // The table's 0 for cut and invalid input is a filler and is not compared. For "\xc3\xa9"
        // the code is 3 * 64 + 0x29 = 0xe9.
        if (c.status == utf8_char::ok) {
            EXPECT_EQ(c.code, got.code) << c.what;
        }
    }
}

} // namespace
} // namespace planeview::text
