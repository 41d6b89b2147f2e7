/*
 * Runs a contact sheet as an event loop inside a window_display's window. SDL events are turned
 * into actions by sheet_action_of, and handle applies them to the grid, the selection and the
 * opened picture. Handlers mostly just set needs_drawing_, so a burst of events ends in one redraw
 * by serve_waiting. begin comes first: it stores the opener and gives the grid its size. add and
 * serve then return false once the user has ended the sheet. picture_ is the mode switch: while it
 * is set, moves, clicks and the wheel do nothing.
 */
#include "hosts/window_sheet.h"

#include <algorithm>

#include <SDL.h>

#include "hosts/window_display.h"
#include "hosts/window_sheet_events.h"
#include "sheet/tile_drawing.h"

namespace planeview {

namespace {

// The frame around the selected tile: two pixels wide, a pixel off its cell and lines, inside the
// tile's margin.
constexpr int frame_gap = 1;
constexpr int frame_width = 2;
constexpr int tile_text_height = sheet_page::text_gap + 2 * glyph_box_height;

} // namespace

void window_sheet::texture_release::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

// Reserves an event type for this sheet, so that a wake-up cannot be confused with SDL's own
// events.
window_sheet::window_sheet(window_display& window) : window_(window), wake_type_(SDL_RegisterEvents(1)) {}

window_sheet::~window_sheet() = default;

// The opener is only borrowed: it must live for as long as keys or clicks can still open a cell.
void window_sheet::begin(cell_opener& opener)
{
    opener_ = &opener;
    // A page's size, as much of it as the screen has room for.
    SDL_Window* const window = window_.window_.get();
    int width = sheet_page::width;
    int height = sheet_page::height;
    SDL_Rect usable{};
    // The display index is negative on failure; the first display is used then.
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &usable) == 0) {
        // The window is never made smaller than a shown picture: with 500 usable pixels across,
        // the limit is still 640.
        width = std::min(width, std::max(usable.w, frame::shown_width));
        height = std::min(height, std::max(usable.h, frame::shown_height));
    }
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_RenderSetLogicalSize(window_.renderer_.get(), 0, 0);  // the sheet in the window's own pixels
    SDL_ShowWindow(window);
    name_window();
    draw_sheet();
}

// Also serves the events that have piled up, so the window keeps responding while cells arrive; it
// does not wait for new ones.
bool window_sheet::add(const sheet_tile& tile)
{
    cells_.push_back(held_tile::of(tile));
    const std::size_t index = cells_.size() - 1;
    grid_.set_count(cells_.size());
    const grid_range shown = grid_.shown();
    // A cell outside the visible rows, or one arriving behind an open picture, costs no redraw;
    // close_picture draws the whole sheet again anyway.
    if (!picture_ && index >= shown.first && index < shown.last)
        needs_drawing_ = true;
    // The selected cell itself has just arrived, so the title can now name it.
    if (index == grid_.selected() && !picture_)
        name_window();
    serve_waiting();
    return !ended_;
}

bool window_sheet::serve()
{
    SDL_Event event;
    if (SDL_WaitEvent(&event))
        handle(event);
    else
        ended_ = true;  // the event queue is gone: as closing the window
    serve_waiting();
    return !ended_;
}

// Touches only the atomic flag, the fixed event type and SDL's queue, which accepts events from
// other threads.
void window_sheet::wake()
{
    if (wake_sent_.exchange(true))
        return;  // one wake-up waits already
    SDL_Event event{};
    event.type = wake_type_;
    // Without a queued event nothing would clear the flag, and every later wake would be
    // swallowed.
    if (SDL_PushEvent(&event) != 1)
        wake_sent_.store(false);
}

// Blocks until the user quits; serve does the drawing too, so the loop needs no body.
void window_sheet::end()
{
    while (serve()) {
    }
}

// Drains the queue before drawing: ten wheel events waiting give one redraw. Once a quit is
// handled, the remaining events stay queued and nothing more is drawn.
void window_sheet::serve_waiting()
{
    SDL_Event event;
    while (!ended_ && SDL_PollEvent(&event))
        handle(event);
    if (needs_drawing_ && !ended_)
        draw();
}

void window_sheet::handle(const SDL_Event& event)
{
    const sheet_action action = sheet_action_of(event, wake_type_);
    switch (action.kind) {
    case sheet_action::ignore: break;
    // Cleared before serve returns to its caller, so a cell that becomes ready from here on sends
    // a wake-up of its own.
    case sheet_action::wake: wake_sent_.exchange(false); break;
    case sheet_action::redraw: needs_drawing_ = true; break;
    case sheet_action::quit: ended_ = true; break;
    case sheet_action::enter:
        if (picture_)
            close_picture();
        else
            open_selected();
        break;
    case sheet_action::back:
        if (picture_)
            close_picture();
        break;
    case sheet_action::move:
        if (!picture_) {
            grid_.move(action.step);
            needs_drawing_ = true;
            name_window();
        }
        break;
    case sheet_action::click: {
        if (picture_)
            break;
        // Window coordinates to the renderer's pixels, which a high-density screen has more of.
        int window_width = 1;
        int window_height = 1;
        SDL_GetWindowSize(window_.window_.get(), &window_width, &window_height);
        // With a window 1000 units wide and 2000 pixels of output, a click at 300 lands on pixel
        // 600.
        const int x = action.x * grid_.width() / std::max(window_width, 1);
        const int y = action.y * grid_.height() / std::max(window_height, 1);
        if (const std::optional<std::size_t> hit = grid_.cell_at(x, y)) {
            // Must be read before select, which makes the clicked cell the selected one. A first
            // click selects and the next on the same cell opens; a double click on a selected cell
            // opens at its first press, and the second is ignored because the picture is up.
            const bool again = *hit == grid_.selected();
            select(*hit);
            if (again || action.clicks >= 2)
                open_selected();
        }
        break;
    }
    case sheet_action::wheel:
        if (!picture_) {
            grid_.scroll_by(action.pixels);
            needs_drawing_ = true;
        }
        break;
    }
}

void window_sheet::select(std::size_t index)
{
    grid_.select(index);
    needs_drawing_ = true;
    name_window();
}

void window_sheet::open_selected()
{
    if (cells_.empty())
        return;
    // Filled apart from picture_, so a failed open leaves the sheet's state as it was.
    auto picture = std::make_unique<frame>();
    std::string why;
    if (!opener_ || !opener_->open(grid_.selected(), *picture, why)) {
        // No picture now: the sheet stays, and its title says why until the selection moves.
        const std::string title = "planeview - sheet - " + (opener_ ? opener_->name(grid_.selected()) : "") + ": " + why;
        SDL_SetWindowTitle(window_.window_.get(), title.c_str());
        return;
    }
    picture_ = std::move(picture);
    SDL_Renderer* const renderer = window_.renderer_.get();
    // The picture is laid out in 640 x 450 units and scaled by whole steps, whereas the sheet
    // works in real pixels.
    SDL_RenderSetLogicalSize(renderer, frame::shown_width, frame::shown_height);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    window_.show(*picture_, opener_->name(grid_.selected()));
    // show has just drawn the picture, so a redraw requested earlier for the sheet is dropped.
    needs_drawing_ = false;
}

// Undoes the picture's logical size, or the sheet would be scaled like a picture. The full redraw
// also brings in cells added meanwhile.
void window_sheet::close_picture()
{
    picture_.reset();
    SDL_RenderSetLogicalSize(window_.renderer_.get(), 0, 0);
    name_window();
    needs_drawing_ = true;
}

void window_sheet::name_window()
{
    std::string title = "planeview - sheet";
    if (!cells_.empty() && opener_)
        title += " - " + opener_->name(grid_.selected());
    SDL_SetWindowTitle(window_.window_.get(), title.c_str());
}

void window_sheet::draw()
{
    needs_drawing_ = false;
    if (picture_)
        window_.present();
    else
        draw_sheet();
}

void window_sheet::draw_sheet()
{
    needs_drawing_ = false;
    SDL_Renderer* const renderer = window_.renderer_.get();
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return;
    // The grid takes its size from the renderer at each drawing, so a resize needs only a redraw
    // request.
    if (width != grid_.width() || height != grid_.height())
        grid_.resize(width, height);
    canvas_.resize(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    fill_pixels(canvas_, width, 0, 0, width, height, sheet_page::background);
    const grid_range shown = grid_.shown();
    for (std::size_t i = shown.first; i < shown.last; ++i) {
        const grid_point corner = grid_.cell_corner(i);
        draw_tile(canvas_, width, corner.x, corner.y, cells_[i].view());
    }
    if (!cells_.empty()) {
        const grid_point corner = grid_.cell_corner(grid_.selected());
        const rgb colour = palette_colours(window_.colours_)[7];  // the brightest level
        // For a cell 160 wide at x = 100, left is 97 and the outer width 166: the bars cover 97 to
        // 98 and 261 to 262, leaving one free pixel on either side.
        const int left = corner.x - frame_gap - frame_width;
        const int top = corner.y - frame_gap - frame_width;
        const int outer_width = cell_width + 2 * (frame_gap + frame_width);
        const int outer_height = cell_height + tile_text_height + 2 * (frame_gap + frame_width);
        fill_pixels(canvas_, width, left, top, outer_width, frame_width, colour);
        fill_pixels(canvas_, width, left, top + outer_height - frame_width, outer_width, frame_width, colour);
        fill_pixels(canvas_, width, left, top, frame_width, outer_height, colour);
        fill_pixels(canvas_, width, left + outer_width - frame_width, top, frame_width, outer_height, colour);
    }
    // Reused until the output size changes; if creation fails, the next drawing tries again.
    if (!texture_ || texture_width_ != width || texture_height_ != height) {
        texture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height));
        texture_width_ = width;
        texture_height_ = height;
        if (!texture_)
            return;
    }
    // Rows are packed at three bytes a pixel, hence the pitch.
    SDL_UpdateTexture(texture_.get(), nullptr, canvas_.data(), 3 * width);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

} // namespace planeview
