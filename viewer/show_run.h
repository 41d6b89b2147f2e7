// The pictures shown one after the other on the display that the options and the host choose, a key
// in between.
#pragma once

#include <string>

#include "hosts/display_factory.h"
#include "snapshot/snapshot_writer.h"
#include "viewer/command_names.h"
#include "viewer/exit_status.h"
#include "viewer/options.h"

namespace planeview {

// Opens the display (a reason on standard error and failure when it cannot), says when nothing will be
// shown or an option has nothing to act on, and shows the names; the names left out are said again
// after the pictures where these cleared the first saying.
// The host as the display factory needs it: the environment, which streams are terminals, and whether
// standard input is a picture rather than the keys.
host_facts gather_host_facts(bool stdin_is_picture);

// The display's host went away during the run: its reason, the lines written so far out, then the
// clean-ups that an ending signal runs (a snapshot's temporary file removed), and status 1.
[[noreturn]] void end_for_lost_display(const std::string& reason);

exit_status show_named_files(const viewer_options& options, command_names& files, snapshot_writer* snapshots);

} // namespace planeview
