// The table of host displays: one row per display, in the order in which auto tries them. The option
// parser takes its --display= values and their error text from it, --help its lines, and the factory
// the way to open each one. A new display is one final class, one row here and one CMake block.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hosts/display.h"
#include "machine/frame.h"

namespace planeview {

// automatic is no display of its own: the first row that suits the host and opens.
enum class display_kind { automatic, terminal, window, none };

// The terminal's graphics as --graphics= names them; automatic: what the terminal answers, else what
// its environment suggests.
enum class graphics_choice { automatic, kitty, sixels, iterm2, symbols };

struct display_options {
    display_kind kind = display_kind::automatic;
    palette colours = palette::gray;
    graphics_choice graphics = graphics_choice::automatic;
};

// What the host is, gathered once by main and handed in, so that tests can hand in any host.
struct host_facts {
    std::string x11_display;      // DISPLAY; empty when unset
    std::string wayland_display;  // WAYLAND_DISPLAY; empty when unset
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;
};

// Opens a display: nullptr, with a one-line reason in error, when it cannot.
using display_opener =
    std::function<std::unique_ptr<display>(const display_options&, const host_facts&, std::string& error)>;

struct display_entry {
    const char* name;   // its --display= value
    display_kind kind;
    bool built;         // compiled into this build
    const char* help;   // what it shows, for --help; a '\n' breaks the line
    bool (*suits)(const host_facts&);  // whether auto tries it on this host
    display_opener open;  // empty when not built
};

// The word of --display= that asks for the automatic choice.
inline constexpr std::string_view automatic_name = "auto";

// Every display, built or not, in auto's order.
std::span<const display_entry> display_table();

// The row named name, or nullptr.
const display_entry* find_display(std::string_view name);

// The --display= values, "auto" first: "auto, window, terminal or none" with separator ", " and last
// " or "; "auto|window|terminal|none" with both "|".
std::string display_names(std::string_view separator, std::string_view last);

} // namespace planeview
