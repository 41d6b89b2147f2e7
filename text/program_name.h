// The name a program shows for itself in its usage, messages and --version: the one it was run under.
#pragma once

#include <string>

namespace planeview::text {

// The base name of argv0 (pv-strip when installed under that name), control characters escaped;
// fallback when argv0 is missing or names no file.
std::string program_name(const char* argv0, const char* fallback);

} // namespace planeview::text
