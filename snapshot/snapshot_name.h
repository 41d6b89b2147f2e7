// The name a picture's snapshot takes: the base name of the picture's file without its last
// extension. Kept apart from the PNG writer so that the web page names its PNGs by the same rule.
#pragma once

#include <string>

namespace planeview {

// "pics/cat.raw" -> "cat"; a leading dot is part of the name (".raw" -> ".raw").
std::string snapshot_stem(const std::string& source_name);

} // namespace planeview
