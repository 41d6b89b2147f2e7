// The window's module (planeview-window.so): the window display and SDL2 behind it, opened only when a
// run opens a window. Its one entry opens the window display inside it.
#pragma once

#include <string>

#include "hosts/display.h"
#include "hosts/display_table.h"
#include "machine/frame.h"

namespace planeview {

inline constexpr char window_module_file[] = "planeview-window.so";
inline constexpr char window_module_entry[] = "planeview_window_open";

// window_display::open, across the module's edge: the display (to be owned by the caller, who deletes it
// through display), or nullptr with SDL's reason in *error.
using window_open_function = display* (*)(palette colours, const char* video_drivers, display_lost_function lost,
                                          std::string* error);

} // namespace planeview
