// What a run does, from its options: write one thumbnail, a sheet of cells or one picture's PNG, go
// through a batch, or show the pictures.
#pragma once

#include "viewer/options.h"

namespace planeview {

enum class run_mode { thumbnail, sheet, output, batch, show };

run_mode chosen_mode(const viewer_options& options);

} // namespace planeview
