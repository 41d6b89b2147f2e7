/*
 * Collects cells into a row and draws it once it is as wide as the screen takes, or at finish()
 * when it is shorter. stopped_ carries the user's wish to end from the drawing calls to
 * takes_next().
 */
#include "viewer/sheet_display.h"

#include <utility>

#include "viewer/sheet_name.h"

namespace planeview {

// screen_ is declared before rows_ and so is set first: rows_ must ask the member, as the
// parameter has been moved from.
display_sheet::display_sheet(std::unique_ptr<display> screen, palette colours) :
    screen_(std::move(screen)), rows_(screen_->sheet_rows()), colours_(colours)
{
}

bool display_sheet::add(const char* name, const batch_cell& cell)
{
    row_.push_back(held_tile::of(cell.tile_named(name)));
    if (static_cast<int>(row_.size()) >= rows_->across())
        stopped_ = !draw_row();
    // True even when the user has just ended the sheet: that is no failure, and stopped() tells
    // it.
    return true;
}

bool display_sheet::takes_next()
{
    if (!stopped_ && row_.empty())
        stopped_ = !rows_->room_for_row();
    return !stopped_;
}

bool display_sheet::draw_row()
{
    // Names cut to the columns the terminal gives a tile now, as the row is drawn.
    const auto columns = static_cast<std::size_t>(rows_->name_columns());
    std::vector<std::string> names;
    for (const held_tile& held : row_)
        names.push_back(sheet_name(held.name, columns));
    std::vector<sheet_tile> tiles;
    for (std::size_t i = 0; i < row_.size(); ++i) {
        tiles.push_back(row_[i].view());
        tiles.back().name = names[i];
    }
    const bool going_on = rows_->add_row(tiles);
    // A row at which the user ended the sheet is not counted in written().
    if (going_on)
        shown_ += row_.size();
    row_.clear();
    return going_on;
}

bool display_sheet::finish()
{
    if (!stopped_ && !row_.empty())
        stopped_ = !draw_row();
    // Tested again because drawing the last row may itself have set stopped_.
    if (!stopped_)
        rows_->end();
    rows_ = nullptr;
    screen_.reset();
    return true;
}

std::string display_sheet::written() const
{
    return std::to_string(shown_) + (shown_ == 1 ? " cell" : " cells") + " shown on the terminal";
}

} // namespace planeview
