#include "hosts/terminal/tmux_passthrough.h"

#include "keyboard/escape_sequence.h"

namespace planeview {

namespace {

// tmux drops passthrough sequences from about 1 MiB; stay clearly below.
constexpr std::size_t tmux_piece_limit = std::size_t{512} * 1024;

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

std::optional<std::string> wrap_for_tmux(std::string_view text)
{
    std::string wrapped;
    wrapped.reserve(text.size() + text.size() / 8);
    std::size_t at = 0;
    while (at < text.size()) {
        const bool sequence_start = text[at] == escape && at + 1 < text.size() &&
                                    (text[at + 1] == '_' || text[at + 1] == 'P');
        if (!sequence_start) {
            wrapped += text[at++];
            continue;
        }
        // The sequence runs to its string terminator ESC backslash.
        const std::size_t end = text.find("\033\\", at + 2);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
        const std::string piece = wrap_sequence(text.substr(at, stop - at));
        if (piece.size() >= tmux_piece_limit)
            return std::nullopt;
        wrapped += piece;
        at = stop;
    }
    return wrapped;
}

std::optional<std::string> wrap_whole_for_tmux(std::string_view text)
{
    std::string piece = wrap_sequence(text);
    if (piece.size() >= tmux_piece_limit)
        return std::nullopt;
    return piece;
}

} // namespace planeview
