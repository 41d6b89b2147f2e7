// The split of a command-line argument into drive, directory and file-name part, as wildcard
// expansion sees it.
#pragma once

#include <string_view>

namespace planeview {

struct path_parts {
    std::string_view drive;      // "x:" when the second character is a colon, else empty
    std::string_view directory;  // up to and including the last '/' or '\', else empty
    std::string_view name;       // the rest: file name and extension
    bool wildcard = false;       // '*' or '?' in the name part (not in drive or directory)
};

// Parts are views into argument, each kept whole whatever its length.
path_parts split_path(std::string_view argument);

} // namespace planeview
