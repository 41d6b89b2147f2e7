// The pictures shown one after the other on the display that the options and the host choose, a key
// in between.
#pragma once

#include "snapshot/snapshot_writer.h"
#include "viewer/command_names.h"
#include "viewer/exit_status.h"
#include "viewer/options.h"

namespace planeview {

// Opens the display (a reason on standard error and failure when it cannot), says when nothing will be
// shown or an option has nothing to act on, and shows the names; the names left out are said again
// after the pictures where these cleared the first saying.
exit_status show_named_files(const viewer_options& options, command_names& files, snapshot_writer* snapshots);

} // namespace planeview
