// Base64 (RFC 4648, with padding), as the kitty and iTerm2 image protocols carry their data.
#pragma once

#include <string>
#include <string_view>

namespace planeview {

std::string base64(std::string_view bytes);

} // namespace planeview
