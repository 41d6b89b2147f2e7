#include "escape_controls.h"

#include <gtest/gtest.h>

namespace {

struct escape_case {
    std::string name;
    std::string shown;
};

class escape_controls_cases : public testing::TestWithParam<escape_case> {};

TEST_P(escape_controls_cases, control_bytes_are_escaped)
{
    EXPECT_EQ(GetParam().shown, text::escape_controls(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    names, escape_controls_cases,
    testing::Values(escape_case{"pics/cat.raw", "pics/cat.raw"},
                    escape_case{"\x1b]2;owned\a.raw", "\\e]2;owned\\a.raw"},
                    escape_case{"a\nb\r\t", "a\\nb\\r\\t"},
                    escape_case{std::string("z\0y", 3), "z\\x00y"},
                    escape_case{"\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
                    escape_case{"back\\slash", "back\\\\slash"},
                    escape_case{"caf\xc3\xa9.raw", "caf\xc3\xa9.raw"}));

TEST(escape_controls, no_control_byte_survives)
{
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    for (const char byte : text::escape_controls(every)) {
        const auto c = static_cast<unsigned char>(byte);
        EXPECT_TRUE(c >= 0x20 && c != 0x7f) << static_cast<int>(c);
    }
}

} // namespace
