/*
 * Lays cells out in rows as wide as the view allows and turns indices into view positions and
 * back. Everything is computed afresh from five numbers: the view's width and height, the cell
 * count, the selection and the scroll. Each change to them ends in clamp_scroll, directly or
 * through keep_selection_in_view, so the scroll stays within the content. The selection is below
 * the count, or 0 when there are no cells.
 */
#include "sheet/sheet_grid.h"

#include <algorithm>

namespace planeview {

// A new width can change the tiles in a row and so the selection's row, which is why the scroll is
// worked out again. Sizes below 1 become 1.
void sheet_grid::resize(int width, int height)
{
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    keep_selection_in_view();
}

void sheet_grid::set_count(std::size_t cells)
{
    count_ = cells;
    // With no cells, cells - 1 would wrap round to a huge index.
    selected_ = std::min(selected_, cells == 0 ? 0 : cells - 1);
    // Clamps only, so a view scrolled away from the selection is not pulled back as cells are
    // added.
    clamp_scroll();
}

int sheet_grid::across() const { return std::max(1, (width_ - 2 * margin) / tile_width); }

int sheet_grid::row_of(std::size_t index) const { return static_cast<int>(index / static_cast<std::size_t>(across())); }

int sheet_grid::content_height() const
{
    // 7 cells at 6 across end in row 1, hence 2 rows. An empty grid is tested first because count_
    // - 1 would wrap.
    const int rows = count_ == 0 ? 0 : row_of(count_ - 1) + 1;
    return 2 * margin + rows * tile_height;
}

// Counts whole rows only; at least one, so that a page step moves even in a very short view.
int sheet_grid::rows_a_page() const { return std::max(1, height_ / tile_height); }

grid_point sheet_grid::cell_corner(std::size_t index) const
{
    const auto column = static_cast<int>(index % static_cast<std::size_t>(across()));
    // The margin counts twice, once for the sheet's edge and once for the tile's own. Cell 7 at 6
    // across, unscrolled, is at x 4 + 168 + 4 = 176 and y 4 + 142 + 4 = 150.
    return {margin + column * tile_width + margin, margin + row_of(index) * tile_height + margin - scroll_};
}

grid_range sheet_grid::shown() const
{
    if (count_ == 0)
        return {};
    const auto wide = static_cast<std::size_t>(across());
    const int top = std::max(0, scroll_ - margin) / tile_height;
    // The view's last pixel row is scroll_ + height_ - 1; the row of tiles holding it is included
    // even if barely visible.
    const int bottom = std::max(0, scroll_ + height_ - 1 - margin) / tile_height;
    const std::size_t first = std::min(count_, static_cast<std::size_t>(top) * wide);
    const std::size_t last = std::min(count_, static_cast<std::size_t>(bottom + 1) * wide);
    return {first, last};
}

std::optional<std::size_t> sheet_grid::cell_at(int x, int y) const
{
    const int content_y = y + scroll_;
    // Points in the margin are refused before the division, which rounds towards zero and would
    // put them in column or row 0.
    if (x < margin || content_y < margin || x >= width_ || y < 0 || y >= height_)
        return std::nullopt;
    const int column = (x - margin) / tile_width;
    const int row = (content_y - margin) / tile_height;
    // Without this, a point right of the last column would give the index of a cell in the next
    // row.
    if (column >= across())
        return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(across()) +
                              static_cast<std::size_t>(column);
    if (index >= count_)
        return std::nullopt;
    return index;
}

void sheet_grid::move(grid_move step)
{
    if (count_ == 0)
        return;
    const auto wide = static_cast<std::size_t>(across());
    const std::size_t last = count_ - 1;
    const std::size_t column = selected_ % wide;
    // rows up or down in the same column; below the last full row, the last cell.
    const auto down = [&](std::size_t rows) {
        if (selected_ + rows * wide <= last)
            return selected_ + rows * wide;
        const std::size_t last_row = last / wide;
        // With 8 cells at 6 across, down from cell 3 aims at 9 and lands on 7. From the last row
        // the selection stays.
        return selected_ / wide < last_row ? std::min(last_row * wide + column, last) : selected_;
    };
    const auto up = [&](std::size_t rows) {
        const std::size_t row = selected_ / wide;
        // Going up past the top stops in row 0 of the same column.
        return (row >= rows ? row - rows : 0) * wide + column;
    };
    const auto page = static_cast<std::size_t>(rows_a_page());
    switch (step) {
    case grid_move::left: selected_ = selected_ > 0 ? selected_ - 1 : 0; break;
    case grid_move::right: selected_ = std::min(selected_ + 1, last); break;
    case grid_move::up: selected_ = up(1); break;
    case grid_move::down: selected_ = down(1); break;
    case grid_move::page_up: selected_ = up(page); break;
    case grid_move::page_down: selected_ = down(page); break;
    case grid_move::first: selected_ = 0; break;
    case grid_move::last: selected_ = last; break;
    }
    keep_selection_in_view();
}

void sheet_grid::select(std::size_t index)
{
    selected_ = count_ == 0 ? 0 : std::min(index, count_ - 1);
    keep_selection_in_view();
}

// The selection may leave the view here; the next move, select or resize brings it back.
void sheet_grid::scroll_by(int pixels)
{
    scroll_ += pixels;
    clamp_scroll();
}

void sheet_grid::keep_selection_in_view()
{
    // The selected tile with the margin above and below it; its top wins when the view is shorter.
    const int top = row_of(selected_) * tile_height;
    const int bottom = top + tile_height + 2 * margin;
    // In a view 718 high, row 5 has top 710 and bottom 860, so the scroll becomes at least 142.
    if (bottom > scroll_ + height_)
        scroll_ = bottom - height_;
    if (top < scroll_)
        scroll_ = top;
    clamp_scroll();
}

// The inner max keeps the upper bound from going below 0 when the content is shorter than the
// view, as std::clamp requires.
void sheet_grid::clamp_scroll() { scroll_ = std::clamp(scroll_, 0, std::max(0, content_height() - height_)); }

} // namespace planeview
