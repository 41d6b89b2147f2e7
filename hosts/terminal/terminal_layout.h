// The size of the picture on the terminal: the terminal's size in cells and pixels (from the system,
// else from the terminal's answers), and the cells and pixels the picture takes there. Plain
// functions, so that tests can hand in any size.
#pragma once

#include "hosts/terminal/terminal_choice.h"
#include "hosts/terminal/terminal_query.h"

namespace planeview {

struct terminal_size {
    int columns = 80;
    int rows = 24;
    int cell_width = 0;  // pixels; 0 when not known
    int cell_height = 0;
    bool operator==(const terminal_size&) const = default;
};

// The terminal's size from the system's report (cells, and the pixels of the text area, 0 when not
// filled), with the cell size taken from the answers when the report has none: the cell size itself
// (CSI 16 t), else the text area over the cells (CSI 14 t). Cell sizes no font has are not taken.
terminal_size size_of_terminal(int columns, int rows, int width_pixels, int height_pixels,
                               const terminal_answers& answers);

// The picture on the terminal: the cells it covers (from the top left) and its own size in pixels.
// Pixel modes draw it at exactly that size, nothing around it; the symbols mode hands the renderer the
// whole 640 x 450 picture to fit into the cells.
struct picture_layout {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;  // pixels of one cell: known, or guessed for pixel modes
    int image_width = 0, image_height = 0;
    bool operator==(const picture_layout&) const = default;
};

// Fits the 640 x 450 picture (rows doubled) into the terminal, leaving a row under it for the file's
// name and the terminal's last row free: full size where it fits, else scaled down with its shape kept.
// Symbols take at most 640 x 225 cells, however large the terminal.
picture_layout layout_picture(terminal_graphics graphics, const terminal_size& size);

} // namespace planeview
