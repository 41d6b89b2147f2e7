// A played tmux for tests that run the terminal display on a pseudo-terminal: a script to put first on
// the PATH that answers what the display asks tmux.
#pragma once

#include <string>

namespace planeview::testing_tmux {

// The pane the played tmux answers for, as TMUX_PANE names it.
inline constexpr char played_pane[] = "%3";

// Says that tmux runs in outer with passthrough on; asked where played_pane stands, answers pane (in
// the display's format: left, top, status lines, status side), or fails when pane is empty.
inline std::string played_tmux_script(const std::string& outer, const std::string& pane)
{
    return "#!/bin/sh\ncase \"$*\" in\n*\"-t " + std::string(played_pane) + " \"*pane_left*) " +
           (pane.empty() ? std::string("exit 1") : "echo '" + pane + "'") + " ;;\n*) echo '" + outer +
           "|1' ;;\nesac\n";
}

} // namespace planeview::testing_tmux
