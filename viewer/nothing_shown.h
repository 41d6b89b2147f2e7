// The line that tells the user when a run will neither show nor save anything.
#pragma once

#include <string>

#include "hosts/display_table.h"

namespace planeview {

// When auto (asked) found no window or terminal and chose none, and no snapshots are saved: a reason
// for report() that says so and how to save or pick a display. Empty otherwise: then something is
// shown or saved, or none was asked for by name.
std::string nothing_shown_hint(display_kind asked, display_kind chosen, bool saving);

} // namespace planeview
