#include "display_factory.h"

#include <unistd.h>

#include "none_display.h"

// Optional host displays: each is compiled in with its library and announces itself with a definition.
//   PLANEVIEW_HAVE_TERMINAL: terminal_display.h
//   PLANEVIEW_HAVE_WINDOW:   window_display.h

namespace planeview {

namespace {

constexpr bool have_terminal =
#ifdef PLANEVIEW_HAVE_TERMINAL
    true;
#else
    false;
#endif

display_kind resolve_automatic()
{
    if (have_terminal && isatty(STDOUT_FILENO))
        return display_kind::terminal;
    return display_kind::none;
}

} // namespace

std::unique_ptr<display> make_display(const display_options& options, std::string& error)
{
    const display_kind kind =
        options.kind == display_kind::automatic ? resolve_automatic() : options.kind;
    switch (kind) {
    case display_kind::terminal:
        error = "this build has no terminal display support";
        return nullptr;
    case display_kind::window:
        error = "this build has no window display support";
        return nullptr;
    case display_kind::none:
    case display_kind::automatic:
        break;
    }
    return std::make_unique<none_display>(isatty(STDIN_FILENO) != 0);
}

} // namespace planeview
