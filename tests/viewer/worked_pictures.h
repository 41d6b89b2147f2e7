// The worked pictures, a raw image of one sample value throughout, and the rules their levels follow;
// shared by the tests of the row rendering and of the built program.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace planeview::worked {

inline constexpr int columns = 640;
inline constexpr int rows = 225;

// The level of pixel (x, y) of a rendered picture.
using levels = std::function<int(int x, int y)>;

inline std::string uniform_raw(int value, int row_count = rows)
{
    return std::string(static_cast<std::size_t>(256 * row_count), static_cast<char>(value));
}

// Checks every pixel against the rule for a picture of the given sample value; a rule for each of
// 0, 128, 252 and 255. Stops at the first wrong pixel.
inline void expect_worked_levels(int value, const levels& level)
{
    if (value == 128) {
        const int first_row[] = {6, 3, 4, 3, 4, 3, 4, 3};
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(first_row[x], level(x, 0)) << "x " << x;
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int got = level(x, y);
            switch (value) {
            case 0:
                ASSERT_EQ(0, got) << x << "," << y;
                break;
            case 255:
                ASSERT_EQ(7, got) << x << "," << y;
                break;
            case 252:
                ASSERT_EQ(x == 1 && y % 2 == 0 && y > 0 ? 6 : 7, got) << x << "," << y;
                break;
            case 128:
                if (x == 0)
                    ASSERT_TRUE(got == 6 || got == 7) << got << " at " << x << "," << y;
                else
                    ASSERT_TRUE(got == 3 || got == 4) << got << " at " << x << "," << y;
                break;
            default:
                FAIL() << "no rule for " << value;
            }
        }
}

inline constexpr int worked_values[] = {0, 128, 252, 255};

// prefix + number + suffix (built by appending: GCC 12 warns falsely on "literal" + std::to_string()).
inline std::string numbered(const char* prefix, int number, const char* suffix = "")
{
    std::string name(prefix);
    name += std::to_string(number);
    name += suffix;
    return name;
}

} // namespace planeview::worked
