// The picture as terminal output: the pixel buffer built from the frame, its rendering by libchafa in
// the chosen graphics (kitty, sixels, iTerm2 or symbols), and the wrapping that takes images through tmux.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame.h"
#include "terminal_plan.h"

namespace planeview {

// RGB8 pixels of layout's buffer: the frame with each row doubled, scaled (nearest pixel, so only the
// palette's eight colours occur) to the image size, at the top left, the rest black.
std::vector<std::uint8_t> picture_pixels(const frame& picture, palette colours, const picture_layout& layout);

// The terminal output that draws picture at the cursor: escape sequences and symbols, the picture's
// rows separated by line ends, with no line end after the last.
std::string terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout);

// Wraps each escape sequence (ESC _ ... ESC \ or ESC P ... ESC \) of text as a tmux passthrough
// sequence, ESC doubled inside; text between sequences stays as it is. Nothing when a wrapped sequence
// would be too long for tmux to pass on.
std::optional<std::string> wrap_for_tmux(std::string_view text);

} // namespace planeview
