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

// Builds the chosen display. automatic: the terminal when standard output is one and this build has
// terminal support, else none. On failure: nullptr, and error holds a one-line reason.
std::unique_ptr<display> make_display(const display_options& options, std::string& error);

} // namespace planeview
