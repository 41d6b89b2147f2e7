// The contact sheet in a window of any size: the tiles of the pages (sheet/sheet_page.h) as many across
// as the width takes, rows as many as the cells need, a scroll position over them and a selected cell
// kept in view. Pure arithmetic on pixels of the view, so that the window only draws what it says.
#pragma once

#include <cstddef>
#include <optional>

#include "sheet/sheet_page.h"

namespace planeview {

struct grid_point {
    int x = 0;
    int y = 0;
    bool operator==(const grid_point&) const = default;
};

// A range of cell indices, first included, last excluded.
struct grid_range {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const grid_range&) const = default;
};

enum class grid_move { left, right, up, down, page_up, page_down, first, last };

class sheet_grid {
public:
    static constexpr int margin = sheet_page::margin;
    static constexpr int tile_width = sheet_page::tile_width;
    static constexpr int tile_height = sheet_page::tile_height;
    // How far one step of the mouse wheel scrolls: half a row.
    static constexpr int wheel_step = tile_height / 2;

    // The view's size in pixels; the tiles flow again and the selection stays in view.
    void resize(int width, int height);
    // The cells laid out so far; the selection and scroll stay where they are.
    void set_count(std::size_t cells);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t count() const { return count_; }
    // Tiles a row: as many as fit between the margins of the view, at least one.
    int across() const;
    // The height of all rows with the margins above and below them.
    int content_height() const;
    int scroll() const { return scroll_; }
    std::size_t selected() const { return selected_; }

    // The top left corner of cell index's pixels in the view (rows scrolled off have negative y).
    grid_point cell_corner(std::size_t index) const;
    // The cells whose tiles the view shows, wholly or in part.
    grid_range shown() const;
    // The cell whose tile (its cell, name and mark) holds the point of the view, if any.
    std::optional<std::size_t> cell_at(int x, int y) const;

    // Moves the selection (arrows, Page Up/Down, Home/End) and scrolls it into view.
    void move(grid_move step);
    // Selects index (clamped to the cells there are) and scrolls it into view.
    void select(std::size_t index);
    // Scrolls by pixels (positive: down), within the rows there are; the selection does not move.
    void scroll_by(int pixels);

private:
    int row_of(std::size_t index) const;
    int rows_a_page() const;
    void keep_selection_in_view();
    void clamp_scroll();

    int width_ = sheet_page::width;
    int height_ = sheet_page::height;
    std::size_t count_ = 0;
    std::size_t selected_ = 0;
    int scroll_ = 0;
};

} // namespace planeview
