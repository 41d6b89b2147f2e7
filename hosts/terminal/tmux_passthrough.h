// tmux passes an escape sequence on to the terminal it runs in only inside its passthrough wrapper
// (with allow-passthrough on): ESC P tmux; + the sequence with every ESC doubled + ESC \.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planeview {

// One sequence, wrapped.
std::string wrap_sequence(std::string_view sequence);

// Wraps each escape sequence (ESC _ ... ESC \ or ESC P ... ESC \) of text on its own; text between
// sequences stays as it is. Nothing when a wrapped sequence would be too long for tmux to pass on.
std::optional<std::string> wrap_for_tmux(std::string_view text);

// All of text as one wrapped sequence: tmux moves the outer terminal's cursor to its top left corner
// after each sequence it passes on, so that the pieces of one image (kitty's chunks) must pass
// together to land where the first began. Nothing when too long for tmux to pass on.
std::optional<std::string> wrap_whole_for_tmux(std::string_view text);

} // namespace planeview
