// parse_count: decimal digits alone, within the range, whatever the length of the text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "viewer/count.h"

namespace planeview {
namespace {

// Runs parse_count over a table of texts under one range, then at and just past the bounds of a
// second, and checks the wording describe gives a range.
struct count_case {
    std::string text;
    std::optional<int> expected;
};

TEST(parse_count, digits_within_the_range_and_nothing_else)
{
    const count_range range{1, 1024, "a count from"};
    // Leading zeros are harmless however many there are, so a limit on length would fail here; the
    // long row of nines must give nullopt, not an overflowed value.
    const count_case cases[] = {
        {"1", 1}, {"1024", 1024}, {"7", 7}, {"0007", 7}, {"00000000000000000000001", 1},
        {"0", std::nullopt}, {"1025", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"+5", std::nullopt},
        {" 5", std::nullopt}, {"5 ", std::nullopt}, {"12x", std::nullopt}, {"0x10", std::nullopt},
        {"1e3", std::nullopt}, {"99999999999999999999999", std::nullopt},
        {"4294967297", std::nullopt},  // 2^32 + 1: wraps to 1 in 32 bits
    };
    // The quotes make an empty text or a stray space visible in a failure message.
    for (const count_case& c : cases)
        EXPECT_EQ(c.expected, parse_count(c.text, range)) << "'" << c.text << "'";
}

TEST(parse_count, the_bounds_are_the_range_handed_in)
{
    // Both bounds differ from the first test's, so limits fixed at 1 and 1024 would fail: 2 is
    // refused here and 100000 accepted.
    const count_range range{3, 100000, "a size in pixels,"};
    EXPECT_EQ(std::nullopt, parse_count("2", range));
    EXPECT_EQ(3, parse_count("3", range));
    EXPECT_EQ(100000, parse_count("100000", range));
    EXPECT_EQ(std::nullopt, parse_count("100001", range));
}

TEST(parse_count, description_names_the_range)
{
    EXPECT_EQ("a count from 1 to 1024", describe({1, 1024, "a count from"}));
    // The comma comes from the phrase handed in; describe adds none of its own, as the result
    // above shows.
    EXPECT_EQ("a size in pixels, 1 to 100000", describe({1, 100000, "a size in pixels,"}));
}

} // namespace
} // namespace planeview
