#include "viewer/nothing_shown.h"

namespace planeview {

std::string nothing_shown_hint(std::string_view asked, const display_entry& chosen, bool saving)
{
    if (asked != automatic_name || chosen.shows_pictures || saving)
        return "";
    // The displays that this build could show the pictures on, for the advice.
    std::string displays;
    for (const display_entry& row : display_table())
        if (row.built && row.shows_pictures)
            displays += (displays.empty() ? "" : " or ") + std::string("--display=") + row.name;
    std::string hint = "no window or terminal here: nothing will be shown and nothing saved (--save=DIR saves "
                       "the pictures";
    if (!displays.empty())
        hint += "; " + displays + " asks for a display";
    return hint + ")";
}

} // namespace planeview
