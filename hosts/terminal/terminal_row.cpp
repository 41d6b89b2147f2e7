// The terminal's row of the table of displays.
#include <optional>

#include "hosts/display_table.h"
#include "hosts/terminal/terminal_display.h"

namespace planeview {

namespace {

bool output_is_terminal(const host_facts& host) { return host.stdout_is_terminal; }

// Nothing for automatic: its case leaves the switch for the nullopt below, so only a named choice
// is handed on as forced. A value added to graphics_choice without a case here would also end as
// nothing.
std::optional<terminal_graphics> forced_graphics(graphics_choice choice)
{
    switch (choice) {
    case graphics_choice::kitty: return terminal_graphics::kitty;
    case graphics_choice::sixels: return terminal_graphics::sixels;
    case graphics_choice::iterm2: return terminal_graphics::iterm2;
    case graphics_choice::symbols: return terminal_graphics::symbols;
    case graphics_choice::automatic: break;
    }
    return std::nullopt;
}

std::unique_ptr<display> open_terminal(const display_options& options, const host_facts& host, std::string& error)
{
    // The pictures would go into the pipe or file, and the terminal's answers be waited for in vain.
    if (!output_is_terminal(host)) {
        error = "cannot show in the terminal: standard output is not a terminal";
        return nullptr;
    }
    return terminal_display::open(host.environment, options.colours, forced_graphics(options.graphics), error);
}

} // namespace

const display_entry& terminal_display_row()
{
    static const display_entry row{"terminal", true, "the terminal (when standard output is one)",
                                   output_is_terminal, open_terminal, true,
                                   "standard output is not a terminal"};
    return row;
}

} // namespace planeview
