#include "viewer/nothing_shown.h"

namespace planeview {

std::string nothing_shown_hint(std::string_view asked, const display_entry& chosen, bool saving,
                               const host_facts& host)
{
    if (asked != automatic_name || chosen.shows_pictures || saving)
        return "";
    // The displays that this build could show the pictures on, for the advice, and why auto passed
    // over those that do not suit this host.
    std::string displays;
    std::string unsuited;
    for (const display_entry& row : display_table()) {
        if (!row.built || !row.shows_pictures)
            continue;
        displays += (displays.empty() ? "" : " or ") + std::string("--display=") + row.name;
        if (*row.unsuited && !(row.suits && row.suits(host)))
            unsuited += (unsuited.empty() ? "" : ", and ") + std::string(row.unsuited);
    }
    std::string hint = "no window or terminal here";
    if (!unsuited.empty())
        hint += " (" + unsuited + ")";
    hint += ": nothing will be shown and nothing saved (--save=DIR saves the pictures";
    if (!displays.empty())
        hint += "; " + displays + " asks for a display";
    return hint + ")";
}

} // namespace planeview
