#include "hosts/terminal/tmux_passthrough.h"

#include "keyboard/escape_sequence.h"

namespace planeview {

namespace {

// tmux drops passthrough sequences from about 1 MiB; stay clearly below.
constexpr std::size_t tmux_piece_limit = std::size_t{512} * 1024;
// Erases the character at the cursor: tmux draws that on the outer terminal, moving its cursor there.
constexpr char outer_cursor_here[] = "\033[X";

} // namespace

std::string wrap_sequence(std::string_view sequence)
{
    std::string piece = "\033Ptmux;";
    piece.reserve(sequence.size() + sequence.size() / 64 + 16);
    for (const char c : sequence) {
        if (c == escape)
            piece += escape;
        piece += c;
    }
    piece += "\033\\";
    return piece;
}

std::optional<std::string> image_through_tmux(std::string_view image)
{
    std::string piece = wrap_sequence(image);
    if (piece.size() >= tmux_piece_limit)
        return std::nullopt;
    return outer_cursor_here + piece;
}

} // namespace planeview
