/*
 * Reads a count digit by digit against its range, and words that range for messages.
 */
#include "viewer/count.h"

namespace planeview {

std::optional<int> parse_count(std::string_view text, const count_range& range)
{
    if (text.empty())
        return std::nullopt;
    long long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > range.most)  // stops before any overflow, whatever the length
            return std::nullopt;
    }
    // Checked only after the last digit, because a prefix may be too small: with least 10, "12"
    // passes through 1.
    if (n < range.least)
        return std::nullopt;
    return static_cast<int>(n);
}

std::string describe(const count_range& range)
{
    return std::string(range.what) + " " + std::to_string(range.least) + " to " + std::to_string(range.most);
}

} // namespace planeview
