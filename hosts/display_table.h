// The table of host displays: one row per display, in the order in which auto tries them. The option
// parser takes its --display= values and their error text from it, --help its lines, the advice when
// nothing is shown its names, and the factory the way to open each one. A new display is one final
// class, one row (a function NAME_display_row() beside the class) and one planeview_display() block in
// hosts/CMakeLists.txt, which lists the rows of this build, in auto's order, for the table.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/display.h"
#include "machine/frame.h"

namespace planeview {

// The word of --display= that asks for the automatic choice: the first row that suits the host and
// opens.
inline constexpr std::string_view automatic_name = "auto";

// The terminal's graphics as --graphics= names them; automatic: what the terminal answers, else what
// its environment suggests.
enum class graphics_choice { automatic, kitty, sixels, iterm2, symbols };

// Called when the display's host goes away during the run (the X server ended, the window destroyed by
// another program), with the reason: says so and ends the program; it does not return.
using display_lost_function = void (*)(const std::string& reason);

struct display_options {
    std::string display{automatic_name};  // a row's name, or automatic_name
    palette colours = palette::gray;
    graphics_choice graphics = graphics_choice::automatic;
    display_lost_function lost = nullptr;  // nullptr: the host library's own ending
};

// The value of variable name in environment ("NAME=value" entries), if set.
std::optional<std::string> environment_value(const std::vector<std::string>& environment, std::string_view name);

// What the host is, gathered once by main and handed in, so that tests can hand in any host.
struct host_facts {
    std::vector<std::string> environment;  // NAME=value, as the program found it
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;
    bool stdin_is_picture = false;  // "-" was named: keys come from the controlling terminal, if any

    // The value of the variable name; empty when it is unset.
    std::string value_of(std::string_view name) const;
};

// Opens a display: nullptr, with a one-line reason in error, when it cannot.
using display_opener =
    std::function<std::unique_ptr<display>(const display_options&, const host_facts&, std::string& error)>;

struct display_entry {
    const char* name;   // its --display= value
    bool built;         // compiled into this build
    const char* help;   // what it shows, for --help; a '\n' breaks the line
    bool (*suits)(const host_facts&);  // whether auto tries it on this host
    display_opener open;  // empty when not built
    bool shows_pictures = true;  // false for a display that shows nothing
    const char* unsuited = "";   // why auto does not try it where suits says no, for the advice
};

// Every display, built or not, in auto's order.
std::span<const display_entry> display_table();

// The row named name, or nullptr.
const display_entry* find_display(std::string_view name);

// The --display= values, "auto" first: "auto, window, terminal or none" with separator ", " and last
// " or "; "auto|window|terminal|none" with both "|".
std::string display_names(std::string_view separator, std::string_view last);

} // namespace planeview
