#include "viewer/nothing_shown.h"

namespace planeview {

std::string nothing_shown_hint(display_kind asked, display_kind chosen, bool saving)
{
    if (asked != display_kind::automatic || chosen != display_kind::none || saving)
        return "";
    // The displays that this build could show the pictures on, for the advice.
    std::string displays;
    for (const display_entry& row : display_table())
        if (row.built && row.kind != display_kind::none)
            displays += (displays.empty() ? "" : " or ") + std::string("--display=") + row.name;
    std::string hint = "no window or terminal here: nothing will be shown and nothing saved (--save=DIR saves "
                       "the pictures";
    if (!displays.empty())
        hint += "; " + displays + " asks for a display";
    return hint + ")";
}

} // namespace planeview
