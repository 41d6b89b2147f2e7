// Options that do not go together, and a thumbnail without its two names: a usage error before anything
// runs.
#pragma once

#include <string>

#include "viewer/options.h"

namespace planeview {

// The first conflict among options, with names file names after them, as a reason for report(); empty
// when they go together.
std::string option_conflict(const viewer_options& options, int names);

} // namespace planeview
