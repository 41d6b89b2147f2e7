// The line that tells the user when a run will neither show nor save anything.
#pragma once

#include <string>
#include <string_view>

#include "hosts/display_table.h"

namespace planeview {

// When auto (asked) found no display that shows pictures and chose one that shows nothing, and no
// snapshots are saved: a reason for report() that says so, why the displays that this build has did not
// suit host (no graphical session, standard output not a terminal), and how to save or pick a display.
// Empty otherwise: then something is shown or saved, or the display was asked for by name.
std::string nothing_shown_hint(std::string_view asked, const display_entry& chosen, bool saving,
                               const host_facts& host);

} // namespace planeview
