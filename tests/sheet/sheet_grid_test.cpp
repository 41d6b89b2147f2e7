// The window's sheet layout: tiles across for a width, each tile's place and the cell under a point,
// the cells in view, the selection's moves and the scroll that keeps it in view.
#include <gtest/gtest.h>

#include <vector>

#include "sheet/sheet_grid.h"

namespace planeview {
namespace {

constexpr int margin = sheet_grid::margin;
constexpr int tile_w = sheet_grid::tile_width;
constexpr int tile_h = sheet_grid::tile_height;

sheet_grid grid_of(int width, int height, std::size_t cells, std::size_t selected = 0)
{
    sheet_grid grid;
    grid.resize(width, height);
    grid.set_count(cells);
    grid.select(selected);
    return grid;
}

// Whether index's whole tile, the margins above and below it too, lies in the view.
bool tile_in_view(const sheet_grid& grid, std::size_t index)
{
    const int tile_top = grid.cell_corner(index).y - 2 * margin;
    return tile_top >= 0 && tile_top + tile_h + 2 * margin <= grid.height();
}

TEST(sheet_grid, takes_as_many_tiles_across_as_fit_between_the_margins)
{
    struct width_case {
        int width;
        int across;
    };
    for (const width_case c : std::vector<width_case>{{1, 1},
                                                      {2 * margin + tile_w - 1, 1},
                                                      {2 * margin + tile_w, 1},
                                                      {2 * margin + 2 * tile_w - 1, 1},
                                                      {2 * margin + 2 * tile_w, 2},
                                                      {640, 3},
                                                      {sheet_page::width, sheet_page::columns},
                                                      {2048, 12}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.across, grid_of(c.width, 500, 40).across());
    }
}

TEST(sheet_grid, places_the_cells_as_the_page_does_and_finds_each_under_its_tile)
{
    // A page's width: the first rows are the page's tiles, at its places.
    const sheet_grid page = grid_of(sheet_page::width, sheet_page::height, 40);
    for (int slot = 0; slot < sheet_page::tiles; ++slot) {
        const grid_point at = page.cell_corner(static_cast<std::size_t>(slot));
        EXPECT_EQ((grid_point{sheet_page::cell_x(slot), sheet_page::cell_y(slot)}), at) << slot;
    }
    for (const int width : {300, 640, 1016, 1300}) {
        SCOPED_TRACE(width);
        sheet_grid grid = grid_of(width, 400, 23);
        grid.scroll_by(100);
        for (std::size_t i = 0; i < grid.count(); ++i) {
            const grid_point at = grid.cell_corner(i);
            // The tile's corners, its margins with it, and a point of its name find the cell where in view.
            for (const grid_point corner : {grid_point{at.x - margin, at.y - margin},
                                            grid_point{at.x + tile_w - margin - 1, at.y + tile_h - margin - 1},
                                            grid_point{at.x + cell_width / 2, at.y + cell_height + 5}}) {
                if (corner.y >= 0 && corner.y < grid.height()) {
                    EXPECT_EQ(i, grid.cell_at(corner.x, corner.y)) << i;
                }
            }
        }
        const grid_point last = grid.cell_corner(grid.count() - 1);
        EXPECT_FALSE(grid.cell_at(margin - 1, 50));                      // the view's left margin
        EXPECT_FALSE(grid.cell_at(margin + grid.across() * tile_w, 50));  // right of the last column
        EXPECT_FALSE(grid.cell_at(last.x + tile_w, last.y));             // after the last cell
        EXPECT_FALSE(grid.cell_at(10, -1));
        EXPECT_FALSE(grid.cell_at(10, grid.height()));
    }
}

TEST(sheet_grid, shows_exactly_the_cells_whose_tiles_meet_the_view)
{
    for (const int height : {100, 300, 708}) {
        for (const int scroll : {0, 3, 4, 5, 141, 142, 146, 147, 500, 10000}) {
            sheet_grid grid = grid_of(500, height, 26);
            grid.scroll_by(scroll);
            const grid_range shown = grid.shown();
            for (std::size_t i = 0; i < grid.count(); ++i) {
                const int top = grid.cell_corner(i).y - margin;
                const bool meets = top < height && top + tile_h > 0;
                EXPECT_EQ(meets, i >= shown.first && i < shown.last)
                    << "cell " << i << " at height " << height << ", scroll " << grid.scroll();
            }
        }
    }
    EXPECT_EQ((grid_range{0, 0}), grid_of(500, 300, 0).shown());
}

TEST(sheet_grid, moves_the_selection_in_reading_order_and_by_rows)
{
    // Three across, eight cells: rows 0 1 2 / 3 4 5 / 6 7.
    struct move_case {
        std::size_t from;
        grid_move step;
        std::size_t to;
    };
    const std::vector<move_case> cases{
        {0, grid_move::left, 0},       {3, grid_move::left, 2},       {0, grid_move::right, 1},
        {2, grid_move::right, 3},      {7, grid_move::right, 7},      {4, grid_move::up, 1},
        {1, grid_move::up, 1},         {1, grid_move::down, 4},       {4, grid_move::down, 7},
        {5, grid_move::down, 7},       {6, grid_move::down, 6},       {7, grid_move::down, 7},
        {4, grid_move::first, 0},      {1, grid_move::last, 7},       {7, grid_move::page_up, 1},
        {0, grid_move::page_down, 6},  {2, grid_move::page_down, 7},  {6, grid_move::page_down, 6},
    };
    for (const move_case& c : cases) {
        // Two rows a page: 2 x 142 pixels of a view 300 high.
        sheet_grid grid = grid_of(2 * margin + 3 * tile_w, 300, 8, c.from);
        ASSERT_EQ(3, grid.across());
        grid.move(c.step);
        EXPECT_EQ(c.to, grid.selected()) << "from " << c.from << " by move " << static_cast<int>(c.step);
    }
    sheet_grid empty = grid_of(500, 300, 0);
    empty.move(grid_move::down);
    EXPECT_EQ(0u, empty.selected());
}

TEST(sheet_grid, scrolls_the_selection_into_view_and_no_further)
{
    // Three across, 30 cells: ten rows in a view of two.
    sheet_grid grid = grid_of(2 * margin + 3 * tile_w, 300, 30);
    const int most = grid.content_height() - 300;
    ASSERT_EQ(2 * margin + 10 * tile_h - 300, most);
    for (std::size_t step = 0; step < 12; ++step) {
        grid.move(grid_move::down);
        EXPECT_TRUE(tile_in_view(grid, grid.selected())) << grid.selected() << " at scroll " << grid.scroll();
    }
    EXPECT_EQ(27u, grid.selected());
    EXPECT_EQ(most, grid.scroll());
    grid.move(grid_move::up);  // still in view: no scroll
    EXPECT_EQ(most, grid.scroll());
    grid.move(grid_move::first);
    EXPECT_EQ(0, grid.scroll());
    grid.move(grid_move::last);
    EXPECT_EQ(most, grid.scroll());
    // A view lower than a tile shows the selected tile's top.
    sheet_grid low = grid_of(600, 60, 30, 10);
    EXPECT_EQ(10u, low.selected());
    EXPECT_EQ(low.cell_corner(10).y, 2 * margin);
}

TEST(sheet_grid, the_wheel_scrolls_within_the_rows_and_leaves_the_selection)
{
    sheet_grid grid = grid_of(2 * margin + 3 * tile_w, 300, 30, 4);
    const int most = grid.content_height() - 300;
    grid.scroll_by(-sheet_grid::wheel_step);
    EXPECT_EQ(0, grid.scroll());
    grid.scroll_by(sheet_grid::wheel_step);
    EXPECT_EQ(sheet_grid::wheel_step, grid.scroll());
    grid.scroll_by(100000);
    EXPECT_EQ(most, grid.scroll());
    EXPECT_EQ(4u, grid.selected());
    // What fits the view does not scroll.
    sheet_grid short_grid = grid_of(1016, 708, 5);
    short_grid.scroll_by(300);
    EXPECT_EQ(0, short_grid.scroll());
}

TEST(sheet_grid, flows_again_on_resize_with_the_selection_kept_in_view)
{
    sheet_grid grid = grid_of(sheet_page::width, sheet_page::height, 60, 40);
    ASSERT_EQ(6, grid.across());
    EXPECT_TRUE(tile_in_view(grid, 40));
    grid.resize(640, 450);
    EXPECT_EQ(3, grid.across());
    EXPECT_EQ(40u, grid.selected());
    EXPECT_TRUE(tile_in_view(grid, 40));
    EXPECT_EQ((grid_point{2 * margin + tile_w, grid.cell_corner(40).y}), grid.cell_corner(40));  // column 1
    // Wider again: the scroll stays within the fewer rows.
    grid.resize(2048, 1500);
    EXPECT_EQ(12, grid.across());
    EXPECT_EQ(0, grid.scroll());
    // Cells that come later leave the selection and the scroll where they were.
    sheet_grid growing = grid_of(640, 300, 4, 3);
    const int scroll = growing.scroll();
    growing.set_count(50);
    EXPECT_EQ(3u, growing.selected());
    EXPECT_EQ(scroll, growing.scroll());
}

} // namespace
} // namespace planeview
