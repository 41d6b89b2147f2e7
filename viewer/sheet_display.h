// planeview --sheet without --output or --save: the cells shown on the display, in rows as wide as it
// takes, a page at a time (the terminal; the window keeps its cells instead: viewer/board_sheet.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/cell_rows.h"
#include "hosts/display.h"
#include "viewer/batch_cells.h"

namespace planeview {

class display_sheet final : public batch_cell_sink {
public:
    // screen's rows (sheet_rows()), kept with the screen until finish() closes it.
    display_sheet(std::unique_ptr<display> screen, palette colours);

    palette colours() const override { return colours_; }
    bool add(const char* name, const batch_cell& cell) override;
    // Draws the last row, waits for a key, and closes the display, so that the messages that follow
    // come after the terminal is as it was.
    bool finish() override;
    // A row's first cell waits for the next page when the page is full.
    bool takes_next() override;
    std::string written() const override;
    bool stopped() const override { return stopped_; }
    bool on_screen() const override { return true; }

private:
    // The tiles held as one row; false when the user ended the sheet.
    bool draw_row();

    std::unique_ptr<display> screen_;
    cell_rows* rows_;
    palette colours_;
    std::vector<held_tile> row_;
    bool stopped_ = false;
    std::size_t shown_ = 0;
};

} // namespace planeview
