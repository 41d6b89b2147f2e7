// libchafa's part of the terminal display, kept in the terminal's module (planeview-chafa.so) and
// opened the first time a run needs it: what the terminal database says a terminal can do, the cells
// that symbols of a picture fill, and a picture drawn in symbols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_choice.h"

namespace planeview {

// What libchafa's terminal database knows of a terminal from its environment.
struct chafa_abilities {
    bool kitty = false, sixels = false, iterm2 = false;
    symbol_colours colours = symbol_colours::none;
};

struct chafa_functions {
    // The terminal of environment ("NAME=value" entries).
    chafa_abilities (*detect)(const std::vector<std::string>& environment);
    // Shrinks columns x rows to the cells that hold a picture of width x height pixels in symbols with
    // its shape kept, for cells of font_ratio (width over height).
    void (*fit_cells)(int width, int height, float font_ratio, int& columns, int& rows);
    // The picture of width x height RGB pixels (rows stride bytes apart, a multiple of 4) as symbols in
    // columns x rows cells, in colours, with the escape sequences of its colours.
    std::string (*draw_symbols)(const std::uint8_t* pixels, int width, int height, int stride, symbol_colours colours,
                                int columns, int rows);
};

inline constexpr char chafa_module_file[] = "planeview-chafa.so";
inline constexpr char chafa_module_entry[] = "planeview_chafa_functions";
using chafa_entry_function = const chafa_functions* (*)();

// The module's functions, opening it the first time; nullptr, with the reason in error, when it or
// libchafa cannot be loaded.
const chafa_functions* chafa_calls(std::string& error);

} // namespace planeview
