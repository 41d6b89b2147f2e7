// The picture as terminal output: the pixel buffer built from the frame, its rendering by libchafa in
// the chosen graphics (kitty, sixels, iTerm2 or symbols).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame.h"
#include "terminal_choice.h"
#include "terminal_layout.h"

namespace planeview {

// RGB8 pixels of layout's buffer: the frame with each row doubled, scaled (nearest pixel, so only the
// palette's eight colours occur) to the image size, at the top left, the rest black.
std::vector<std::uint8_t> picture_pixels(const frame& picture, palette colours, const picture_layout& layout);

// The terminal output that draws picture at the cursor: escape sequences and symbols, the picture's
// rows separated by line ends, with no line end after the last.
std::string terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout);

} // namespace planeview
