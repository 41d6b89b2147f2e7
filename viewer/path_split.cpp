/*
 * Cuts an argument into drive, directory and name, which joined in that order give it back
 * unchanged, and notes a wildcard in the name.
 */
#include "viewer/path_split.h"

namespace planeview {

path_parts split_path(std::string_view argument)
{
    path_parts parts;
    // A colon separates only as the second character: a drive letter.
    const std::size_t drive_length = argument.size() >= 2 && argument[1] == ':' ? 2 : 0;
    parts.drive = argument.substr(0, drive_length);
    const std::string_view rest = argument.substr(drive_length);
    const std::size_t last_separator = rest.find_last_of("/\\");
    // In C:\pics\a*.vis the rest is \pics\a*.vis; its last separator is at 5, so the name starts
    // at 6.
    const std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
    parts.directory = rest.substr(0, name_start);
    parts.name = rest.substr(name_start);
    parts.wildcard = parts.name.find_first_of("*?") != std::string_view::npos;
    return parts;
}

} // namespace planeview
