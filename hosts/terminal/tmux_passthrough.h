// tmux passes an escape sequence on to the terminal it runs in only inside its passthrough wrapper
// (with allow-passthrough on): ESC P tmux; + the sequence with every ESC doubled + ESC \.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planeview {

// A cell of the terminal tmux runs in, counted from 1.
struct outer_cell {
    int row = 1;
    int column = 1;
};

// The format of tmux's answer that pane_origin reads: the pane's place in its window, and the status
// line's lines and side.
inline constexpr char pane_origin_format[] = "#{pane_left} #{pane_top} #{status} #{status-position}";

// The outer cell of a pane's top left corner, from tmux's answer in pane_origin_format (a status line
// at the top puts the window under it); nothing when the answer is not one.
std::optional<outer_cell> pane_origin(std::string_view answer);

// One sequence, wrapped.
std::string wrap_sequence(std::string_view sequence);

// An image (the terminal output that draws it at the cursor, in one or more sequences) for tmux to
// pass on, all of it as one wrapped sequence, so that its pieces (kitty's chunks) land where the first
// began. tmux passes a sequence on wherever the outer terminal's cursor happens to be, not where the
// pane's cursor is. With place (the outer cell the image belongs at) the wrapped sequence moves the
// outer cursor there itself, saved before and restored after, so that tmux's own idea of that cursor
// still holds: this lands the image in its pane whichever pane is active. Without, first an erase of
// the one character at the cursor, under the image to come, which makes tmux move the outer cursor
// there; tmux may move it back to the active pane's cursor while it passes a long image on, so this
// holds only while the image's pane is the active one. Nothing when too long for tmux to pass on.
std::optional<std::string> image_through_tmux(std::string_view image, std::optional<outer_cell> place = std::nullopt);

} // namespace planeview
