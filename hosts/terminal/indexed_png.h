// A level image as a PNG file with a palette of the eight colours: small and exact, for the terminal
// protocols that take image files (kitty, iTerm2).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "hosts/terminal/level_image.h"
#include "machine/frame.h"

namespace planeview {

// The PNG file's bytes through the project's encoder (png/): colour type 3 (palette), 4 bits an index,
// no filter, libdeflate level 1. Nothing when memory ran out.
std::optional<std::string> indexed_png(const level_image& image, const std::array<rgb, 8>& colours);

} // namespace planeview
