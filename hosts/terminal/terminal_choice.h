// Which graphics the terminal gets: from what it answered when asked, else from its environment, or as
// the user forced it. A plain function, so that tests can hand in any environment and answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/display_table.h"
#include "hosts/terminal/terminal_query.h"

namespace planeview {

enum class terminal_graphics { kitty, sixels, iterm2, symbols };
// Colours of the symbols mode: 24-bit, the 240 indexed colours, the 16 basic ones, or none at all
// (plain characters for a dumb terminal).
enum class symbol_colours { direct, indexed_240, indexed_16, none };

struct terminal_choice {
    terminal_graphics graphics = terminal_graphics::symbols;
    symbol_colours colours = symbol_colours::none;
    // Inside tmux: images go out wrapped for tmux's passthrough.
    bool tmux_wrap = false;
    bool operator==(const terminal_choice&) const = default;
};

// What tmux says of itself when the environment shows it (TMUX set).
struct tmux_facts {
    std::string client_term;  // the outer terminal's TERM
    bool passthrough = false; // allow-passthrough is on
};

// Whether the terminal is worth asking: it has a TERM other than dumb, and inside tmux, passthrough
// takes the query to the outer terminal.
bool worth_asking(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux);

// Picks the best graphics: kitty, then sixels, then iTerm2, else symbols in the richest colours the
// environment shows; TERM unset or dumb gets plain symbols. What the terminal answered (kitty query,
// sixels among the device attributes) outranks what its environment suggests; iTerm2 is known from
// the environment only. Inside tmux (TMUX set) images go only through passthrough, to the outer
// terminal that tmux names and that answered; iTerm2 images never pass (a single sequence beyond what
// tmux forwards). forced: the user's choice, taken as it is.
terminal_choice choose_terminal(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux,
                                const terminal_answers& answers,
                                std::optional<terminal_graphics> forced = std::nullopt);

} // namespace planeview
