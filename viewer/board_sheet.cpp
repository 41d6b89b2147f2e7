#include "viewer/board_sheet.h"

#include <utility>

#include "render/picture_render.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"
#include "viewer/sheet_name.h"

namespace planeview {

board_sheet::board_sheet(std::unique_ptr<display> screen, palette colours, input_choice inputs) :
    screen_(std::move(screen)), board_(screen_->sheet_board()), colours_(colours), inputs_(inputs)
{
    board_->begin(*this);
}

bool board_sheet::add(const char* name, const batch_cell& cell)
{
    names_.push_back(name);
    const std::string shown = sheet_name(name, cell_text_columns);
    if (!stopped_ && !board_->add(cell.tile_named(shown)))
        stopped_ = true;
    return true;
}

void board_sheet::serve_events()
{
    if (!stopped_ && !board_->serve())
        stopped_ = true;
}

void board_sheet::cell_ready()
{
    const std::lock_guard lock(board_in_use_);
    if (board_)
        board_->wake();
}

bool board_sheet::finish()
{
    if (!stopped_)
        board_->end();
    {
        const std::lock_guard lock(board_in_use_);
        board_ = nullptr;
    }
    screen_.reset();
    return not_opened_ == 0;  // a picture that did not open is a file that failed
}

std::string board_sheet::written() const
{
    std::string line = std::to_string(names_.size()) + (names_.size() == 1 ? " cell" : " cells") + " shown in the window";
    if (not_opened_ > 0)
        line += "; " + std::to_string(not_opened_) + (not_opened_ == 1 ? " picture" : " pictures") + " did not open";
    return line;
}

bool board_sheet::open(std::size_t index, frame& picture, std::string& why)
{
    if (index >= names_.size()) {
        why = "no such cell";
        return false;
    }
    picture_file file;
    // Regular files alone, as the batch reads them: the sheet never waits for a FIFO's writer.
    if (file.open(names_[index], inputs_, picture_file::accepting::regular_files) != picture_file::outcome::ready) {
        why = file.problem();
        report_file(names_[index], why);
        ++not_opened_;
        return false;
    }
    // A screen of its own, cleared, as the picture was drawn for its cell; the rows a short file
    // has stay, as the viewer shows them.
    const auto screen = std::make_unique<emulated_screen>();
    const int rows = render_picture(file.rows(), *screen);
    if (rows == 0) {
        why = "no picture: " + rows_problem(rows, file.read_error());  // as the batch says it
        report_file(names_[index], why);
        ++not_opened_;
        return false;
    }
    file.close();
    read_frame(screen->memory, picture);
    return true;
}

std::string board_sheet::name(std::size_t index) const { return index < names_.size() ? names_[index] : ""; }

} // namespace planeview
