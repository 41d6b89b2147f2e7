// tmux passes an escape sequence on to the terminal it runs in only inside its passthrough wrapper
// (with allow-passthrough on): ESC P tmux; + the sequence with every ESC doubled + ESC \.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planeview {

// One sequence, wrapped.
std::string wrap_sequence(std::string_view sequence);

// An image (the terminal output that draws it at the cursor, in one or more sequences) for tmux to
// pass on at the pane's cursor. tmux passes a sequence on wherever the outer terminal's cursor happens
// to be, not where the pane's cursor is, and moves that cursor to the outer terminal's top left corner
// after it: so first an erase of the one character at the cursor, under the image to come, which makes
// tmux move the outer cursor there, wherever the pane stands in the window; then all of the image as
// one wrapped sequence, so that its pieces (kitty's chunks) land where the first began. Nothing when
// too long for tmux to pass on.
std::optional<std::string> image_through_tmux(std::string_view image);

} // namespace planeview
