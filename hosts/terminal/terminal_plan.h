// How the terminal display draws: which graphics the terminal gets (chosen from its environment) and
// the size of the picture in cells and pixels (from the terminal's size). Plain functions, so that tests
// can hand in any environment and size.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace planeview {

enum class terminal_graphics { kitty, sixels, iterm2, symbols };
// Colours of the symbols mode: 24-bit, the 240 indexed colours, the 16 basic ones, or none at all
// (plain characters for a dumb terminal).
enum class symbol_colours { direct, indexed_240, indexed_16, none };

struct terminal_choice {
    terminal_graphics graphics = terminal_graphics::symbols;
    symbol_colours colours = symbol_colours::none;
    // Inside tmux with passthrough: each escape sequence of an image goes out wrapped for tmux.
    bool tmux_wrap = false;
    bool operator==(const terminal_choice&) const = default;
};

// What tmux says of itself when the environment shows it (TMUX set).
struct tmux_facts {
    std::string client_term;  // the outer terminal's TERM
    bool passthrough = false; // allow-passthrough is on
};

// The value of variable name in environment ("NAME=value" entries), if set.
std::optional<std::string> environment_value(const std::vector<std::string>& environment,
                                             const std::string& name);

// Picks the best graphics for the terminal described by environment: kitty, then sixels, then iTerm2,
// else symbols in the richest colours it knows; TERM unset or dumb gets plain symbols. Inside tmux
// (TMUX set) images go only through passthrough to the outer terminal that tmux names; iTerm2 images
// never pass (a single sequence beyond what tmux forwards).
terminal_choice choose_terminal(const std::vector<std::string>& environment,
                                const std::optional<tmux_facts>& tmux);

struct terminal_size {
    int columns = 80;
    int rows = 24;
    int cell_width = 0;  // pixels; 0 when the terminal does not say
    int cell_height = 0;
};

// The picture on the terminal: the cells it covers, the size of the picture itself in pixels, and the
// pixel buffer handed to the renderer (the picture padded to whole cells, so that pixel modes draw it
// 1:1). Symbols modes leave the scaling to the renderer: their image and buffer are 640 x 450.
struct picture_layout {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;  // pixels of one cell, as the renderer takes them
    int image_width = 0, image_height = 0;
    int buffer_width = 0, buffer_height = 0;
    bool operator==(const picture_layout&) const = default;
};

// Fits the 640 x 450 picture (rows doubled) into the terminal, leaving its last row for the cursor:
// full size where it fits, else scaled down with its shape kept.
picture_layout layout_picture(terminal_graphics graphics, const terminal_size& size);

} // namespace planeview
