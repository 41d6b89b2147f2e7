// One key press out of a terminal's bytes, as a pure function: the cases a pseudo-terminal cannot
// tell apart from the timing (finished or not) and malformed input.
#include <gtest/gtest.h>

#include "keyboard/key_parser.h"

using namespace planeview;

namespace {

// Input bytes and the one scan expected from their front; whatever follows is left for a later
// scan.
struct scan_case {
    const char* what;
    std::string bytes;
    // True when no more bytes are coming. A lone ESC shows the difference: false means wait, true
    // means the Escape key.
    bool finished;
    key_scan expected;
};

void PrintTo(const scan_case& c, std::ostream* os) { *os << c.what; }

class key_scanning : public testing::TestWithParam<scan_case> {};

TEST_P(key_scanning, takes_one_key_press)
{
    EXPECT_EQ(GetParam().expected, scan_key(GetParam().bytes, GetParam().finished)) << GetParam().what;
}

// The length is how many bytes the key takes, not the size of the input: "\033[Cx" gives 3 and
// leaves the x.
constexpr key_scan key(std::size_t length, int code) { return {key_scan::key, length, code}; }
// Nothing can be decided yet; the length covers the unfinished bytes, 2 for "\033[".
constexpr key_scan wait(std::size_t length) { return {key_scan::incomplete, length, 0}; }
// A terminal's report, which must not pass for a key; the length lets the caller skip it whole.
constexpr key_scan answer(std::size_t length) { return {key_scan::answer, length, 0}; }

std::string name_of(const testing::TestParamInfo<scan_case>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for negative char values. Each other character
    // becomes an underscore, so texts that differ only in punctuation would give the same name,
    // which gtest rejects.
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The bytes C3 A9 decode to 3 x 64 + 41 = 233. A character cut short waits while unfinished; once
// finished, only its first byte is taken, so E2 82 gives 0xE2 with length 1. The overlong E0 80 AF
// is likewise not decoded but taken byte by byte.
INSTANTIATE_TEST_SUITE_P(
    bytes, key_scanning,
    testing::Values(
        scan_case{"nothing", "", false, {}},
        scan_case{"Enter", "\r ", false, key(1, 13)},
        scan_case{"Ctrl-A", "\001", false, key(1, 1)},
        scan_case{"arrow with more behind", "\033[Cx", false, key(3, other_key)},
        scan_case{"Ctrl-Right", "\033[1;5C", false, key(6, other_key)},
        scan_case{"F5", "\033[15~", false, key(5, other_key)},
        scan_case{"F1 as SS3", "\033OP", false, key(3, other_key)},
        scan_case{"Linux console F1", "\033[[A", false, key(4, other_key)},
        scan_case{"Alt-x", "\033x", false, key(2, other_key)},
        scan_case{"Alt-e-acute", "\033\xc3\xa9", false, key(3, other_key)},
        scan_case{"Alt-Up as ESC ESC [ A", "\033\033[A", false, key(4, other_key)},
        scan_case{"two Escapes", "\033\033x", false, key(1, escape_key)},
        scan_case{"Escape, more may come", "\033", false, wait(1)},
        scan_case{"Escape alone", "\033", true, key(1, escape_key)},
        scan_case{"half an arrow", "\033[", false, wait(2)},
        scan_case{"half an arrow, nothing more", "\033[1;", true, key(4, other_key)},
        scan_case{"stray byte ends a sequence", "\033[1\001", false, key(3, other_key)},
        scan_case{"e-acute", "\xc3\xa9!", false, key(2, 233)},
        scan_case{"euro sign", "\xe2\x82\xac", false, key(3, other_key)},
        scan_case{"emoji", "\xf0\x9f\x98\x80", false, key(4, other_key)},
        scan_case{"half a character", "\xe2\x82", false, wait(2)},
        scan_case{"half a character, nothing more", "\xe2\x82", true, key(1, 0xe2)},
        scan_case{"Latin-1 e-acute before a letter", "\xe9x", false, key(1, 0xe9)},
        scan_case{"overlong form", "\xe0\x80\xaf", false, key(1, 0xe0)},
        scan_case{"continuation byte alone", "\xa9", false, key(1, 0xa9)},
        scan_case{"device attributes", "\033[?62;4c ", false, answer(8)},
        scan_case{"cell size report", "\033[6;20;9t", false, answer(9)},
        scan_case{"kitty answer", "\033_Gi=31;OK\033\\", false, answer(12)},
        scan_case{"kitty answer in part", "\033_Gi=31;O", false, wait(9)},
        scan_case{"Alt-P, nothing more", "\033Pq", true, key(2, other_key)}),
    name_of);

} // namespace
