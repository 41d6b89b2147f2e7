// Counts on the command line: whole numbers in decimal digits, within a range.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planeview {

struct count_range {
    int least;
    int most;
    // The words before the range in a message: "a count from" gives "a count from 1 to 1024".
    const char* what;
};

// The count that text gives: decimal digits alone (no sign, no spaces, leading zeros allowed) whose
// value lies within range; nullopt for anything else, however long.
std::optional<int> parse_count(std::string_view text, const count_range& range);

// What range takes, for a message: "a count from 1 to 1024".
std::string describe(const count_range& range);

} // namespace planeview
