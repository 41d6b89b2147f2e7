// planeview --batch: the names through the batch, as many at once as asked or as there are processors.
#pragma once

#include <vector>

#include "snapshot/snapshot_writer.h"
#include "viewer/batch_cells.h"
#include "viewer/exit_status.h"
#include "viewer/options.h"

namespace planeview {

// Runs the batch over names (the program name first); snapshots null: the files are only checked, or,
// with cells, drawn and handed there.
exit_status run_batch_of(const viewer_options& options, const std::vector<char*>& names, snapshot_writer* snapshots,
                         batch_cell_sink* cells = nullptr);

} // namespace planeview
