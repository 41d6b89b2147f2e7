// The one place that chooses the host display, from the options and the environment.
#pragma once

#include <memory>
#include <string>

#include "display.h"
#include "frame.h"

namespace planeview {

enum class display_kind { automatic, terminal, window, none };

struct display_options {
    display_kind kind = display_kind::automatic;
    palette colours = palette::gray;
};

// Builds the chosen display. automatic: a window when DISPLAY or WAYLAND_DISPLAY is set and the window
// opens, else the terminal when standard output is one, else none (each only where this build has
// it). On failure: nullptr, and error holds a one-line reason.
std::unique_ptr<display> make_display(const display_options& options, std::string& error);

} // namespace planeview
