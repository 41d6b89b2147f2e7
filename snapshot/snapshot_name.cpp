/*
 * Finds the stem by searching the text alone, without touching the file system.
 */
#include "snapshot_name.h"

namespace planeview {

std::string snapshot_stem(const std::string& source_name)
{
    const std::size_t slash = source_name.rfind('/');
    std::string base = slash == std::string::npos ? source_name : source_name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}

} // namespace planeview
