// The exit status as the run ends, with what became of standard output.
#pragma once

#include "viewer/exit_status.h"

namespace planeview {

// s as the process's status, a failure when standard output did not take what was written to it (a full
// disk, or wrote, and it was closed at the start): output lost is no success. A failure status stays as
// it is.
int final_status(exit_status s, bool wrote = false);

} // namespace planeview
