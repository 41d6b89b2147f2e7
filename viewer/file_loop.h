// The viewer's loop over the named files: each picture is read row by row, rendered into the video
// memory, saved and shown, and then a key decides whether the next one follows.
#pragma once

#include <cstdint>

#include "hosts/display.h"
#include "machine/frame.h"
#include "render/input_kind.h"
#include "render/picture_render.h"
#include "snapshot/snapshot_writer.h"
#include "viewer/exit_status.h"

namespace planeview {

// The three usage lines on standard output.
void write_usage();

// Shows names[1] .. names[count - 1] in order, each read as inputs and its first bytes say, rendered
// into machine, read back into picture and shown on screen, which may keep a reference to picture
// (display::show): picture outlives screen. snapshots may be null (no saving). A run that ends by a
// failure while a picture is on the screen asks the display to hold it.
exit_status show_files(int count, char** names, display& screen, emulated_screen& machine, frame& picture,
                       snapshot_writer* snapshots, input_choice inputs = input_choice::automatic);

} // namespace planeview
