// iTerm2's inline images (https://iterm2.com/documentation-images.html): one escape sequence
//   ESC ] 1337 ; File=inline=1;size=N;width=Wpx;height=Hpx;preserveAspectRatio=0 : base64(PNG) BEL
// shown at the cursor at its own pixel size.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "hosts/terminal/level_image.h"
#include "machine/frame.h"

namespace planeview {

// Nothing when the PNG cannot be made.
std::optional<std::string> iterm2_image(const level_image& image, const std::array<rgb, 8>& colours);
// The same for a PNG file's bytes, of width x height pixels.
std::string iterm2_png(const std::string& png, int width, int height);

} // namespace planeview
