// The entry of the window's module: the one symbol it exports.
#include "hosts/window_display.h"
#include "hosts/window_module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) planeview::display*
planeview_window_open(planeview::palette colours, const char* video_drivers, planeview::display_lost_function lost,
                      std::string* error)
{
    static_assert(std::is_same_v<decltype(&planeview_window_open), planeview::window_open_function>);
    return planeview::window_display::open(colours, video_drivers, lost, *error).release();
}
