// The picture as terminal output in the chosen graphics: kitty, sixels or iTerm2 images of the exact
// pixels, or Unicode symbols through libchafa.
#pragma once

#include <optional>
#include <string>

#include "hosts/terminal/terminal_choice.h"
#include "hosts/terminal/terminal_layout.h"
#include "machine/frame.h"

namespace planeview {

// The id of the kitty image that shows the picture, by which the next file's picture replaces it: the
// process's own, so that a later run leaves the picture an earlier run left in the scrollback.
int kitty_picture_id();

// The terminal output that draws picture with its top left at the cursor. Pixel images leave the
// cursor where the terminal puts it; symbols are layout.rows lines separated by line ends, with no line
// end after the last. Nothing when a pixel image cannot be encoded (symbols always can).
std::optional<std::string> terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout);

} // namespace planeview
