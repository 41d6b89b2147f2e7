// The warnings about options given with nothing to act on: the run goes on as asked.
#pragma once

#include <string>

#include "viewer/options.h"
#include "viewer/run_mode.h"

namespace planeview {

// --jobs without --batch or --sheet; empty when there is nothing to say.
std::string jobs_without_batch(const viewer_options& options);

// --tall or --replace without --save, in a batch or a run that shows; empty when there is nothing to say.
std::string snapshot_options_without_save(const viewer_options& options, run_mode mode);

} // namespace planeview
