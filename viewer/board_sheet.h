// planeview --sheet on a display that keeps its cells and is browsed (the window): each cell laid out
// as the batch hands it on, the display's events served while the batch waits for the next, and a
// cell opened as its picture, its file read again and drawn as the viewer draws it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/cell_board.h"
#include "hosts/display.h"
#include "render/input_kind.h"
#include "viewer/batch_cells.h"

namespace planeview {

class board_sheet final : public batch_cell_sink, private cell_opener {
public:
    // screen's board (sheet_board()), kept with the screen until finish() closes it; inputs: how the
    // opened files are read.
    board_sheet(std::unique_ptr<display> screen, palette colours, input_choice inputs);

    palette colours() const override { return colours_; }
    bool add(const char* name, const batch_cell& cell) override;
    // Serves the display until the user ends the sheet, and closes it: false when a cell's file gave
    // no picture when it was opened (said then).
    bool finish() override;
    std::string written() const override;
    bool stopped() const override { return stopped_; }
    bool serves_events() const override { return true; }
    void serve_events() override;
    void cell_ready() override;

private:
    bool open(std::size_t index, frame& picture, std::string& why) override;
    std::string name(std::size_t index) const override;

    std::unique_ptr<display> screen_;
    cell_board* board_;  // null once closed
    std::mutex board_in_use_;  // workers wake the board while this thread may close it
    palette colours_;
    input_choice inputs_;
    std::vector<const char*> names_;  // of the cells so far, as the batch named them
    bool stopped_ = false;
    std::size_t not_opened_ = 0;  // cells whose file gave no picture when opened
};

} // namespace planeview
