// A contact sheet on the terminal: rows of cells as many across as its width takes, in the graphics
// it has (kitty, sixels, iTerm2 images of the cells' pixels, else symbols through libchafa), each
// file's name on the line under its cell and a failed file's mark under that; a page as tall as the
// terminal, then a line that asks for space (the next page) or Return (the end).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hosts/cell_rows.h"
#include "hosts/terminal/terminal_choice.h"
#include "hosts/terminal/terminal_layout.h"

namespace planeview {

class terminal_display;

// The text columns and lines one row of tiles takes, for the graphics and the terminal's size.
struct sheet_row_layout {
    int tile_columns = 0;  // text columns of a tile: its cell and the gap after it
    int cell_columns = 0;  // of those, the cell's (symbols) or all (pixel images, a tile's pixels)
    int image_lines = 0;   // lines the cells take, above their names
    int across = 1;        // tiles a row
    int cell_pixel_width = 0, cell_pixel_height = 0;  // pixel images: one text cell, known or guessed
};
sheet_row_layout lay_out_sheet_row(terminal_graphics graphics, const terminal_size& size);

class terminal_sheet final : public cell_rows {
public:
    explicit terminal_sheet(terminal_display& terminal) : terminal_(terminal) {}

    int across() override;
    int name_columns() override;
    bool room_for_row() override;
    bool add_row(std::span<const sheet_tile> tiles) override;
    void end() override;

private:
    // One row of tiles as terminal output under the rows of the page so far (a new page's first clears
    // the screen).
    std::string row_output(std::span<const sheet_tile> tiles);
    // The page shown again in the terminal's size now, its question under it; the cells a smaller
    // terminal no longer holds wait in pending_ for the next page.
    void redraw_page();
    // Whether the page has room for another row.
    bool room_now();
    // Draws one row of tiles under the rows of the page so far and keeps them as the page's.
    void place_row(std::vector<held_tile> row);
    std::string question_output();
    // The cells of tiles as terminal output from the cursor's line, in the graphics chosen.
    std::string cells_output(std::span<const sheet_tile> tiles, const sheet_row_layout& layout, int line);
    // What leaves the terminal at the end, the page kept: the cursor under its last row.
    std::string farewell();
    // Asks for the next page on the last line: false for Return.
    bool next_page(const std::string& question);

    terminal_display& terminal_;
    int line_ = 1;          // where the next row starts
    int rows_on_page_ = 0;
    int end_line_ = 1;       // the line under the page's last row of names and marks
    std::string page_text_;  // the page's names and marks, placed, to write again where images go
    std::vector<held_tile> page_;  // the tiles of the page shown, to draw again on a resize
    std::vector<held_tile> pending_;  // shown before a resize left no room for them: the next page's first
    std::string question_;
};

} // namespace planeview
