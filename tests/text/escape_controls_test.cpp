/*
 * Checks how text with control bytes or malformed UTF-8 is made fit to show, by passing strings to
 * escape_controls and looking at what it returns. A table pairs inputs with their exact output,
 * and one sweep then asks of every byte value, and of the C1 controls in two-byte form, that only
 * printable ASCII comes out.
 */
#include "text/escape_controls.h"

#include <gtest/gtest.h>

namespace {

struct escape_case {
    // A std::string and not a C string, so that the "z\0y" case, built with its length of 3,
    // carries its NUL into the call.
    std::string name;
    std::string shown;
};

class escape_controls_cases : public testing::TestWithParam<escape_case> {};

TEST_P(escape_controls_cases, control_bytes_are_escaped)
{
    EXPECT_EQ(GetParam().shown, planeview::text::escape_controls(GetParam().name));
}

// "\x9b" "2J" is two literals because a hex escape takes in every hex digit after it, so in one
// literal the 2 would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    names, escape_controls_cases,
    testing::Values(escape_case{"pics/cat.raw", "pics/cat.raw"},
                    escape_case{"\x1b]2;owned\a.raw", "\\e]2;owned\\a.raw"},
                    escape_case{"a\nb\r\t", "a\\nb\\r\\t"},
                    escape_case{std::string("z\0y", 3), "z\\x00y"},
                    escape_case{"\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
                    escape_case{"back\\slash", "back\\\\slash"},
                    escape_case{"caf\xc3\xa9.raw", "caf\xc3\xa9.raw"},
                    escape_case{"\xe2\x82\xac \xf0\x9f\x93\xb7", "\xe2\x82\xac \xf0\x9f\x93\xb7"},
                    // C1 controls, as UTF-8 and as single bytes: CSI clears the screen like ESC [.
                    escape_case{"\xc2\x9b" "2J\xc2\x85", "\\xc2\\x9b" "2J\\xc2\\x85"},
                    escape_case{"\x9b" "2J", "\\x9b" "2J"},
                    // Malformed UTF-8: stray, cut, overlong, surrogate, past U+10FFFF.
                    escape_case{"\xff\xa9", "\\xff\\xa9"},
                    escape_case{"a\xe2\x82", "a\\xe2\\x82"},
                    escape_case{"\xc0\xaf", "\\xc0\\xaf"},
                    escape_case{"\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    escape_case{"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}));

TEST(escape_controls, no_control_byte_survives)
{
    // In rising order no lead byte is followed by a continuation byte (0xc2 is followed by 0xc3),
    // so all bytes from 0x80 up are malformed here.
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    // These pairs are well-formed, U+0080 to U+009F, which the loop above cannot produce.
    for (int c = 0x80; c < 0xa0; ++c)
        every += std::string("\xc2") + static_cast<char>(c);
    const std::string shown = planeview::text::escape_controls(every);
    for (const char byte : shown) {
        const auto c = static_cast<unsigned char>(byte);
        // Plain ASCII can be demanded only because the input holds no well-formed printable
        // character beyond it: an e-acute would pass through unescaped and fail here.
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
    }
}

} // namespace
