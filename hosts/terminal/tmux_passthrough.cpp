#include "hosts/terminal/tmux_passthrough.h"

#include <charconv>
#include <string>
#include <system_error>

#include "keyboard/escape_sequence.h"

namespace planeview {

namespace {

// tmux drops passthrough sequences from about 1 MiB; stay clearly below.
constexpr std::size_t tmux_piece_limit = std::size_t{512} * 1024;
// Erases the character at the cursor: tmux draws that on the outer terminal, moving its cursor there.
constexpr char outer_cursor_here[] = "\033[X";

// The number at the start of text, which it then leaves out; nothing when there is none.
std::optional<int> leading_number(std::string_view& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || value < 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::optional<outer_cell> pane_origin(std::string_view answer)
{
    const std::optional<int> left = leading_number(answer);
    if (!left || !answer.starts_with(' '))
        return std::nullopt;
    answer.remove_prefix(1);
    const std::optional<int> top = leading_number(answer);
    if (!top || !answer.starts_with(' '))
        return std::nullopt;
    answer.remove_prefix(1);
    const std::size_t blank = answer.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    // The status option: off, on (one line) or its number of lines.
    std::string_view status = answer.substr(0, blank);
    std::string_view side = answer.substr(blank + 1);
    while (!side.empty() && (side.back() == '\n' || side.back() == '\r'))
        side.remove_suffix(1);
    int status_lines = 0;
    if (status == "on")
        status_lines = 1;
    else if (status != "off") {
        const std::optional<int> lines = leading_number(status);
        if (!lines || !status.empty())
            return std::nullopt;
        status_lines = *lines;
    }
    if (side != "top" && side != "bottom")
        return std::nullopt;
    return outer_cell{1 + *top + (side == "top" ? status_lines : 0), 1 + *left};
}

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

std::optional<std::string> image_through_tmux(std::string_view image, std::optional<outer_cell> place)
{
    std::string piece;
    if (place) {
        // ESC 7 and ESC 8 save and restore the outer cursor around the move and the image.
        const std::string move = "\0337\033[" + std::to_string(place->row) + ";" + std::to_string(place->column) + "H";
        piece = wrap_sequence(move + std::string(image) + "\0338");
    } else {
        piece = outer_cursor_here + wrap_sequence(image);
    }
    if (piece.size() >= tmux_piece_limit)
        return std::nullopt;
    return piece;
}

} // namespace planeview
