// The text inside a tmux passthrough sequence, for tests that read what was sent through tmux.
#pragma once

#include <cstddef>
#include <string>

namespace planeview::testing_tmux {

// The text of a passthrough sequence from its body's start, its doubled ESCs single; empty when the
// sequence does not end.
inline std::string unwrapped(const std::string& out, std::size_t body)
{
    std::string text;
    for (std::size_t at = body; at + 1 < out.size(); ++at) {
        if (out[at] != '\033') {
            text += out[at];
            continue;
        }
        if (out[at + 1] == '\\')
            return text;
        text += '\033';
        ++at;  // the ESC doubled
    }
    return {};
}

} // namespace planeview::testing_tmux
