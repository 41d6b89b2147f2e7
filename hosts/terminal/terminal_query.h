// Asking the terminal what it can do, once at start: the kitty graphics query, the cell size in pixels
// (CSI 16 t, and the text area, CSI 14 t) when the terminal's size leaves it out, then the primary
// device attributes (CSI c), which every terminal answers and answers last: the sentinel that ends the
// wait. Answers are taken out of the input buffer; keys typed meanwhile stay in it.
#pragma once

#include <chrono>
#include <string>

#include "keyboard/terminal_input.h"

namespace planeview {

struct terminal_answers {
    bool answered = false;  // the device attributes came: every other answer is in
    bool kitty = false;     // the kitty graphics query was answered OK
    bool sixels = false;    // device attribute 4
    int cell_width = 0, cell_height = 0;  // pixels of one cell (CSI 16 t); 0 when not said
    int area_width = 0, area_height = 0;  // pixels of the text area (CSI 14 t); 0 when not said
    bool operator==(const terminal_answers&) const = default;
};

// The id the kitty graphics query carries, so that its answer is told from others.
constexpr int kitty_query_id = 31;

// The bytes of the query. ask_sizes: also the two size reports. through_tmux: each piece wrapped for
// tmux's passthrough, so that the terminal outside tmux answers (tmux itself would answer CSI c).
std::string query_text(bool ask_sizes, bool through_tmux);

// Takes every complete answer out of pending and notes it in answers, wherever it stands among other
// bytes; whether the device attributes have come.
bool take_answers(std::string& pending, terminal_answers& answers);

// A query on its way: sent at once, its answers collected when they are first needed (so that the
// terminal answers while the first picture is rendered).
class terminal_query {
public:
    // How long a terminal that answers nothing can delay the first picture.
    static constexpr std::chrono::milliseconds patience{100};

    // Writes the query to out_fd.
    terminal_query(int out_fd, bool ask_sizes, bool through_tmux);

    // Waits for the answers until the sentinel or the end of the patience, once; later calls return
    // what the first one found. The patience runs from the query: a first call after its end waits no
    // more, and takes the answers that came meanwhile.
    const terminal_answers& answers(terminal_input& input);

private:
    terminal_input::clock::time_point deadline_;
    terminal_answers answers_;
    bool collected_ = false;
};

} // namespace planeview
