// The batch: every named picture drawn on a cleared screen of its own and saved when asked, with no
// display and no keys. A file that fails is named on standard error with the reason and the run goes
// on; a summary line ends it. Several threads draw pictures at once, each on its own emulated screen;
// what is saved and said follows the order of the names, so the output is the same for any number.
#pragma once

#include <span>

#include "render/input_kind.h"
#include "snapshot/snapshot_writer.h"
#include "viewer/batch_cells.h"
#include "viewer/exit_status.h"

namespace planeview {

struct batch_settings {
    input_choice inputs = input_choice::automatic;
    int jobs = 1;                          // pictures drawn at once
    snapshot_writer* snapshots = nullptr;  // null: the files are only checked
    batch_cell_sink* cells = nullptr;      // set: each picture's cell goes there (no snapshots then)
    bool progress = false;                 // a progress line on standard error (a terminal), in place
};

// Draws names in order; failure when any file could not be opened, read whole or saved.
exit_status run_batch(std::span<char* const> names, const batch_settings& settings);

} // namespace planeview
