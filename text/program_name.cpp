/*
 * Takes what follows argv0's last slash, or fallback when that is missing or empty ("bin/"), and
 * escapes either one.
 */
#include "text/program_name.h"

#include <cstring>

#include "text/escape_controls.h"

namespace planeview::text {

std::string program_name(const char* argv0, const char* fallback)
{
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const char* base = slash ? slash + 1 : argv0;
    return escape_controls(base && *base ? base : fallback);
}

} // namespace planeview::text
