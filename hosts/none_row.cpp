// The headless display's row of the table of displays: auto's last choice, on any host.
#include "hosts/display_table.h"
#include "hosts/none_display.h"

namespace planeview {

namespace {

bool always(const host_facts&) { return true; }

std::unique_ptr<display> open_none(const display_options&, const host_facts& host, std::string&)
{
    return std::make_unique<none_display>(host.stdin_is_terminal, host.stdin_is_picture);
}

} // namespace

const display_entry& none_display_row()
{
    static const display_entry row{"none", true,
                                   "nothing; keys from standard input, whose end\ncounts as the space bar "
                                   "(from the terminal\nwhen - reads a picture)",
                                   always, open_none, false};
    return row;
}

} // namespace planeview
