#include "hosts/terminal/terminal_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "hosts/terminal/chafa_calls.h"
#include "hosts/terminal/iterm2_image.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/sixel_image.h"
#include "hosts/terminal/terminal_display.h"
#include "hosts/terminal/terminal_picture.h"
#include "hosts/terminal/tmux_passthrough.h"
#include "keyboard/key_codes.h"
#include "png/png_encoder.h"
#include "sheet/cell_text.h"
#include "sheet/tile_drawing.h"

namespace planeview {

namespace {

constexpr char clear_screen[] = "\033[H\033[2J";
// The questions between the pages and after the last.
constexpr char next_question[] = "space: the next page, Return: the end";
constexpr char last_question[] = "the end of the sheet: any key";
// Every kitty image on the screen, and its data, gone.
constexpr char kitty_delete_all[] = "\033_Ga=d,d=A,q=2\033\\";
// Guessed text cells where the terminal tells none, as the picture's layout guesses them.
constexpr int guessed_cell_width = 10;
constexpr int guessed_cell_height = 20;
// Symbols: a cell in 20 columns and a gap of 2.
constexpr int symbol_cell_columns = 20;
constexpr int symbol_gap = 2;

std::string at(int line, int column) { return "\033[" + std::to_string(line) + ";" + std::to_string(column) + "H"; }

int lines_for(int pixels, int cell) { return (pixels + cell - 1) / cell; }

// Sixel colours for a sheet's RGB pixels: a 6 x 6 x 6 cube and 40 grays between black and white.
constexpr int cube_steps = 6;
constexpr int gray_steps = 40;

const std::array<rgb, 256>& sixel_colours()
{
    static const std::array<rgb, 256> colours = [] {
        std::array<rgb, 256> made{};
        std::size_t i = 0;
        for (int r = 0; r < cube_steps; ++r)
            for (int g = 0; g < cube_steps; ++g)
                for (int b = 0; b < cube_steps; ++b)
                    made[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                                 static_cast<std::uint8_t>(b * 51)};
        for (int k = 0; k < gray_steps; ++k) {
            const auto gray = static_cast<std::uint8_t>((k * 255 + (gray_steps - 1) / 2) / (gray_steps - 1));
            made[i++] = {gray, gray, gray};
        }
        return made;
    }();
    return colours;
}

std::uint8_t sixel_index(const std::uint8_t* pixel)
{
    const auto step = [](int channel) { return (channel + 25) / 51; };
    if (pixel[0] == pixel[1] && pixel[1] == pixel[2])
        return static_cast<std::uint8_t>(cube_steps * cube_steps * cube_steps +
                                         (pixel[0] * (gray_steps - 1) + 127) / 255);
    return static_cast<std::uint8_t>((step(pixel[0]) * cube_steps + step(pixel[1])) * cube_steps + step(pixel[2]));
}

// A cell's pixels as symbols in columns x lines, one string a line.
std::vector<std::string> cell_symbols(const std::uint8_t* cell, symbol_colours colours, int columns, int lines)
{
    std::string unavailable;
    const chafa_functions* const chafa = chafa_calls(unavailable);
    if (!chafa)
        return {};
    // Rows a multiple of 4 bytes apart, as libchafa takes them.
    const std::size_t stride = (3 * std::size_t{cell_width} + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(stride * cell_height);
    for (int y = 0; y < cell_height; ++y)
        std::copy_n(cell + 3 * std::size_t{cell_width} * static_cast<std::size_t>(y), 3 * cell_width,
                    &pixels[stride * static_cast<std::size_t>(y)]);
    const std::string drawn = chafa->draw_symbols(pixels.data(), cell_width, cell_height, static_cast<int>(stride),
                                                  colours, columns, lines);
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= drawn.size()) {
        std::size_t end = drawn.find('\n', from);
        if (end == std::string::npos)
            end = drawn.size();
        std::string line = drawn.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        from = end + 1;
    }
    return out;
}

} // namespace

sheet_row_layout lay_out_sheet_row(terminal_graphics graphics, const terminal_size& size)
{
    sheet_row_layout layout;
    const int columns = std::max(1, size.columns);
    const bool cell_known = size.cell_width > 0 && size.cell_height > 0;
    if (graphics == terminal_graphics::symbols) {
        const float font_ratio =
            cell_known ? static_cast<float>(size.cell_width) / static_cast<float>(size.cell_height) : 0.5f;
        layout.cell_columns = std::min(symbol_cell_columns, columns);
        layout.tile_columns = layout.cell_columns + symbol_gap;
        // The cell's shape kept: its width in columns, its height in lines of font_ratio.
        const float lines = static_cast<float>(layout.cell_columns * cell_height) / static_cast<float>(cell_width) *
                            font_ratio;
        layout.image_lines = std::max(1, static_cast<int>(std::lround(lines)));
    } else {
        layout.cell_pixel_width = cell_known ? size.cell_width : guessed_cell_width;
        layout.cell_pixel_height = cell_known ? size.cell_height : guessed_cell_height;
        layout.tile_columns = lines_for(cell_width + 2 * sheet_page::margin, layout.cell_pixel_width);
        layout.cell_columns = layout.tile_columns;
        layout.image_lines = lines_for(cell_height, layout.cell_pixel_height);
    }
    layout.across = std::max(1, columns / layout.tile_columns);
    return layout;
}

int terminal_sheet::across()
{
    const terminal_choice& chosen = terminal_.choice();
    if (chosen.colours == symbol_colours::none)
        return 1;  // no cursor addressing: one cell a row, written line after line
    return lay_out_sheet_row(chosen.graphics, terminal_.current_size()).across;
}

int terminal_sheet::name_columns()
{
    const terminal_choice& chosen = terminal_.choice();
    return std::max(1, lay_out_sheet_row(chosen.graphics, terminal_.current_size()).tile_columns - 1);
}

std::string terminal_sheet::cells_output(std::span<const sheet_tile> tiles, const sheet_row_layout& layout, int line)
{
    const terminal_choice& chosen = terminal_.choice();
    const bool styled = chosen.colours != symbol_colours::none;
    if (chosen.graphics != terminal_graphics::symbols) {
        // One image of the row: each cell at its tile's first column, the sheet's background between.
        const int tile_pixels = layout.tile_columns * layout.cell_pixel_width;
        const int width = static_cast<int>(tiles.size()) * tile_pixels;
        std::vector<std::uint8_t> pixels(3 * static_cast<std::size_t>(width) * cell_height);
        fill_pixels(pixels, width, 0, 0, width, cell_height, sheet_page::background);
        // Each cell as the pages draw it; a cell not read says why.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            draw_tile_cell(pixels, width, static_cast<int>(i) * tile_pixels, 0, tiles[i]);
        std::optional<std::string> image;
        if (chosen.graphics == terminal_graphics::sixels) {
            std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * cell_height);
            for (std::size_t p = 0; p < indices.size(); ++p)
                indices[p] = sixel_index(&pixels[3 * p]);
            image = sixel_indexed(indices, width, cell_height, sixel_colours());
        } else {
            png_encoder encoder;
            png_description description;
            description.width = width;
            description.height = cell_height;
            description.colour = png_colour::rgb;
            std::vector<std::uint8_t> png;
            if (encoder.encode(pixels, description, png)) {
                const std::string bytes(png.begin(), png.end());
                // Each row of cells a kitty image without an id (0): none replaces another, and none can
                // take the id of another run's picture left in the scrollback.
                image = chosen.graphics == terminal_graphics::kitty ? kitty_png(bytes, 0)
                                                                    : iterm2_png(bytes, width, cell_height);
            }
        }
        if (image && chosen.tmux_wrap)
            image = image_through_tmux(*image, styled ? terminal_.tmux_place(line, 1) : std::nullopt);
        if (image)
            return (styled ? at(line, 1) : "") + *image;
    }
    // Symbols (also for a pixel image that cannot be made or passed on): each cell in its columns.
    const symbol_colours colours = chosen.colours;
    std::string out;
    const int columns = std::min(symbol_cell_columns, std::max(1, layout.tile_columns - 1));
    const int lines = layout.image_lines;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const bool read = tiles[i].cell != nullptr;
        std::vector<std::string> text;
        if (read)
            text = cell_symbols(tiles[i].cell, colours, columns, lines);
        else
            for (const std::string_view reason : wrap_words(tiles[i].why, static_cast<std::size_t>(columns),
                                                            static_cast<std::size_t>(lines)))
                text.emplace_back(reason);
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (styled)
                out += at(line + static_cast<int>(k), 1 + static_cast<int>(i) * layout.tile_columns);
            else if (k > 0 || i > 0)
                out += "\r\n";
            out += text[k];
            if (read && styled)
                out += "\033[m";  // the symbols' colours end with their line
        }
    }
    return out;
}

bool terminal_sheet::room_now()
{
    const terminal_size size = terminal_.current_size();
    const int needed = lay_out_sheet_row(terminal_.choice().graphics, size).image_lines + 2;
    // The terminal's last line is for the question between pages.
    return rows_on_page_ == 0 || line_ + needed <= size.rows - 1;
}

bool terminal_sheet::room_for_row()
{
    for (;;) {
        if (!room_now() && !next_page(next_question))
            return false;
        if (pending_.empty())
            return true;
        // The cells a resize pushed off the page come first, a row at a time.
        const std::size_t count = std::min(pending_.size(), static_cast<std::size_t>(across()));
        std::vector<held_tile> row(std::make_move_iterator(pending_.begin()),
                                   std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(count)));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
        place_row(std::move(row));
    }
}

bool terminal_sheet::add_row(std::span<const sheet_tile> tiles)
{
    // Asked before the row's files were taken, unless the terminal shrank since.
    if (!room_for_row())
        return false;
    std::vector<held_tile> row;
    for (const sheet_tile& tile : tiles)
        row.push_back(held_tile::of(tile));
    place_row(std::move(row));
    return true;
}

void terminal_sheet::place_row(std::vector<held_tile> row)
{
    if (rows_on_page_ == 0)
        page_.clear();
    std::vector<sheet_tile> tiles;
    tiles.reserve(row.size());
    for (const held_tile& held : row)
        tiles.push_back(held.view());
    terminal_.write_output(row_output(tiles));
    std::move(row.begin(), row.end(), std::back_inserter(page_));
    terminal_display::set_farewell(farewell());
}

std::string terminal_sheet::row_output(std::span<const sheet_tile> tiles)
{
    const terminal_choice& chosen = terminal_.choice();
    const bool styled = chosen.colours != symbol_colours::none;
    const bool kitty = chosen.graphics == terminal_graphics::kitty;
    const sheet_row_layout layout = lay_out_sheet_row(chosen.graphics, terminal_.current_size());
    const int needed = layout.image_lines + 2;  // the cells, their names, their marks
    std::string out;
    if (rows_on_page_ == 0) {
        out = kitty ? (chosen.tmux_wrap ? wrap_sequence(kitty_delete_all) : kitty_delete_all) : "";
        if (styled)
            out += clear_screen;
        line_ = 1;
        page_text_.clear();
    } else if (!styled) {
        out = "\r\n";
    }
    out += cells_output(tiles, layout, line_);
    const int names_line = line_ + layout.image_lines;
    const auto columns = static_cast<std::size_t>(std::max(1, layout.tile_columns - 1));
    std::string names;
    bool marked = false;
    for (int row = 0; row < 2; ++row) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const sheet_tile& tile = tiles[i];
            if (row == 1 && tile.mark == cell_mark::none)
                continue;
            marked = marked || row == 1;
            const std::string text = row == 0 ? std::string(tile.name.substr(0, columns))
                                              : std::string(mark_text(tile.mark)).substr(0, columns);
            if (styled) {
                names += at(names_line + row, 1 + static_cast<int>(i) * layout.tile_columns);
                names += row == 0 ? text
                                  : (tile.mark == cell_mark::short_file ? "\033[33m" : "\033[31m") + text + "\033[m";
            } else {
                names += "\r\n" + text;
            }
        }
    }
    out += names;
    page_text_ += names;
    end_line_ = names_line + (marked ? 2 : 1);
    line_ += needed;
    ++rows_on_page_;
    return out;
}

void terminal_sheet::redraw_page()
{
    const terminal_choice& chosen = terminal_.choice();
    if (chosen.colours == symbol_colours::none || page_.empty())
        return;  // text without cursor addressing stays as it scrolled
    // The page's cells in rows as wide as the terminal is now, from the top, as many as it holds.
    const terminal_size size = terminal_.current_size();
    const sheet_row_layout layout = lay_out_sheet_row(chosen.graphics, size);
    const int needed = layout.image_lines + 2;
    std::move(pending_.begin(), pending_.end(), std::back_inserter(page_));
    pending_.clear();
    std::vector<sheet_tile> tiles;
    for (const held_tile& held : page_)
        tiles.push_back(held.view());
    const auto per_row = static_cast<std::size_t>(layout.across);
    std::string out;
    rows_on_page_ = 0;
    std::size_t shown = 0;
    while (shown < tiles.size() && (rows_on_page_ == 0 || line_ + needed <= size.rows - 1)) {
        const std::size_t count = std::min(per_row, tiles.size() - shown);
        out += row_output(std::span<const sheet_tile>(tiles).subspan(shown, count));
        shown += count;
    }
    // What no longer fits comes on the next page, which the question then offers.
    pending_.assign(std::make_move_iterator(page_.begin() + static_cast<std::ptrdiff_t>(shown)),
                    std::make_move_iterator(page_.end()));
    page_.resize(shown);
    if (!pending_.empty())
        question_ = next_question;
    terminal_.write_output(out + question_output());
    terminal_display::set_farewell(farewell());
}

std::string terminal_sheet::question_output()
{
    const bool styled = terminal_.choice().colours != symbol_colours::none;
    const terminal_size size = terminal_.current_size();
    // Short of the last column, so that a narrow terminal does not wrap it and scroll the page.
    const std::string question = question_.substr(0, static_cast<std::size_t>(std::max(1, size.columns - 1)));
    return styled ? at(std::max(1, size.rows), 1) + "\033[2m" + question + "\033[m" : "\r\n" + question;
}

std::string terminal_sheet::farewell()
{
    const terminal_choice& chosen = terminal_.choice();
    if (chosen.colours == symbol_colours::none)
        return "\r\n";
    // The last page stays on the screen, as a picture does, and what follows starts on the line under
    // its last row, the question below erased. Through tmux, which knows nothing of the images it
    // passed on and would leave them over other text, the images go and the names stay: kitty's
    // deleted; sixels cleared with the screen, which tmux passes on as one that takes the images too,
    // and the names written again.
    std::string under = at(end_line_, 1) + "\033[J";
    if (chosen.tmux_wrap && chosen.graphics == terminal_graphics::kitty)
        return wrap_sequence(kitty_delete_all) + under;
    if (chosen.tmux_wrap && chosen.graphics == terminal_graphics::sixels)
        return clear_screen + page_text_ + at(end_line_, 1);
    return under;
}

bool terminal_sheet::next_page(const std::string& question)
{
    question_ = question;
    terminal_.write_output(question_output());
    // A resize meanwhile lays the page out again for the terminal's new size.
    const int key = terminal_.read_key_then([this] { redraw_page(); });
    rows_on_page_ = 0;
    return key != carriage_return;
}

void terminal_sheet::end()
{
    // Any key ends the last page, unless a resize left cells for another: then space shows them.
    while (rows_on_page_ > 0 && next_page(last_question) && !pending_.empty())
        if (!room_for_row())
            return;
}

} // namespace planeview
