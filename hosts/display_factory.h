// The one place that chooses the host display, from the options, the host facts and the table of
// displays.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "hosts/display.h"
#include "hosts/display_table.h"

namespace planeview {

// Builds the display that options name. automatic: the first row of the table, in order, that this
// build has, that suits the host and that opens; failures on the way fall through quietly. A named
// display that this build lacks or that cannot be opened: nullptr, and error holds a one-line reason.
// chosen, when given, is set to the row of the display built.
std::unique_ptr<display> make_display(const display_options& options, const host_facts& host,
                                      std::string& error, const display_entry** chosen = nullptr);

// The same choice over any table, so that tests can say which displays are built and which open.
std::unique_ptr<display> make_display(std::span<const display_entry> table, const display_options& options,
                                      const host_facts& host, std::string& error,
                                      const display_entry** chosen = nullptr);

} // namespace planeview
