// The kitty graphics protocol (https://sw.kovidgoyal.net/kitty/graphics-protocol/): an image sent as
// PNG in base64 chunks of at most 4096 bytes, each its own escape sequence
//   ESC _ G a=T,f=100,i=ID,q=2,C=1,m=1 ; chunk ESC \   ESC _ G m=1 ; chunk ESC \ ...  m=0 for the last
// shown at the cursor at its own pixel size, the cursor left where it was, no answers (q=2); and the
// command that deletes it with its data.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "hosts/terminal/level_image.h"
#include "machine/frame.h"

namespace planeview {

// Nothing when the PNG cannot be made.
std::optional<std::string> kitty_image(const level_image& image, const std::array<rgb, 8>& colours, int image_id);
// The same for a PNG file's bytes.
std::string kitty_png(const std::string& png, int image_id);

// ESC _ G a=d,d=I,i=ID,q=2 ESC \ : the image and its placements gone.
std::string kitty_delete(int image_id);

} // namespace planeview
