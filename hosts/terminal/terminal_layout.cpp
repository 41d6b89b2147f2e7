#include "hosts/terminal/terminal_layout.h"

#include <algorithm>

#include "hosts/terminal/chafa_calls.h"

#include "machine/frame.h"

namespace planeview {

namespace {

constexpr int picture_width = frame::shown_width;
constexpr int picture_height = frame::shown_height;
// Cell size assumed when the terminal says none: common for a 10 x 20 font.
constexpr int guessed_cell_width = 10;
constexpr int guessed_cell_height = 20;
// The most cells the symbols take: one a pixel across and two pixel rows down (the shape of a cell),
// whatever size the terminal reports, so that the picture's memory and output stay bounded by it.
constexpr int most_symbol_columns = picture_width;
constexpr int most_symbol_rows = picture_height / 2;
// Cells narrower or lower than these, or wider or higher, are no font's: a broken report.
constexpr int least_cell = 2, most_cell_width = 256, most_cell_height = 512;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

bool plausible_cell(int width, int height)
{
    return width >= least_cell && height >= least_cell && width <= most_cell_width && height <= most_cell_height;
}

} // namespace

terminal_size size_of_terminal(int columns, int rows, int width_pixels, int height_pixels,
                               const terminal_answers& answers)
{
    terminal_size size;
    if (columns <= 0 || rows <= 0)
        return size;
    size.columns = columns;
    size.rows = rows;
    struct cell {
        int width, height;
    };
    const cell candidates[] = {
        {width_pixels / columns, height_pixels / rows},
        {answers.cell_width, answers.cell_height},
        {answers.area_width / columns, answers.area_height / rows},
    };
    for (const cell& c : candidates)
        if (plausible_cell(c.width, c.height)) {
            size.cell_width = c.width;
            size.cell_height = c.height;
            break;
        }
    return size;
}

picture_layout layout_picture(terminal_graphics graphics, const terminal_size& size)
{
    const int columns = std::max(1, size.columns);
    // The row under the picture names the file, and the last row stays free for the way out.
    const int rows = std::max(1, size.rows - 2);
    const bool cell_known = size.cell_width > 0 && size.cell_height > 0;
    picture_layout layout;

    if (graphics == terminal_graphics::symbols) {
        // Symbols carry far less detail than pixels: fill the terminal, keeping the picture's shape.
        int width = std::min(columns, most_symbol_columns);
        int height = std::min(rows, most_symbol_rows);
        const float font_ratio =
            cell_known ? static_cast<float>(size.cell_width) / static_cast<float>(size.cell_height) : 0.5f;
        std::string unavailable;
        if (const chafa_functions* const chafa = chafa_calls(unavailable))
            chafa->fit_cells(picture_width, picture_height, font_ratio, width, height);
        layout.columns = std::max(1, width);
        layout.rows = std::max(1, height);
        layout.cell_width = size.cell_width;
        layout.cell_height = size.cell_height;
        layout.image_width = picture_width;
        layout.image_height = picture_height;
        return layout;
    }

    const int cell_width = cell_known ? size.cell_width : guessed_cell_width;
    const int cell_height = cell_known ? size.cell_height : guessed_cell_height;
    const int room_width = columns * cell_width;
    const int room_height = rows * cell_height;
    int width = picture_width;
    int height = picture_height;
    if (width > room_width || height > room_height) {
        // Shrink to the tighter side, keeping 640:450.
        if (room_width * picture_height <= room_height * picture_width) {
            width = room_width;
            height = room_width * picture_height / picture_width;
        } else {
            height = room_height;
            width = room_height * picture_width / picture_height;
        }
    }
    layout.image_width = std::max(1, width);
    layout.image_height = std::max(1, height);
    layout.cell_width = cell_width;
    layout.cell_height = cell_height;
    layout.columns = ceil_div(layout.image_width, cell_width);
    layout.rows = ceil_div(layout.image_height, cell_height);
    return layout;
}

} // namespace planeview
