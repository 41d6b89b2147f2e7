// The window's contact sheet: every cell kept (160 x 113 RGB each, never a frame), laid out by
// sheet_grid as many across as the window is wide and drawn in its real pixels, a frame in the
// palette's brightest colour around the selected one. A cell opened shows its picture as the window
// shows every picture; Escape or Return comes back to the sheet.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/cell_board.h"
#include "sheet/sheet_grid.h"

union SDL_Event;
struct SDL_Texture;

namespace planeview {

class window_display;

class window_sheet final : public cell_board {
public:
    explicit window_sheet(window_display& window);
    ~window_sheet() override;
    window_sheet(const window_sheet&) = delete;
    window_sheet& operator=(const window_sheet&) = delete;

    void begin(cell_opener& opener) override;
    bool add(const sheet_tile& tile) override;
    bool serve() override;
    void wake() override;
    void end() override;

private:
    struct texture_release {
        void operator()(SDL_Texture* texture) const;
    };

    // Serves one event; afterwards, the events waiting without a wait, then one redraw if asked.
    void handle(const SDL_Event& event);
    void serve_waiting();
    void open_selected();
    void close_picture();
    void select(std::size_t index);
    void draw();
    void draw_sheet();
    void name_window();

    window_display& window_;
    cell_opener* opener_ = nullptr;
    std::vector<held_tile> cells_;
    sheet_grid grid_;
    std::unique_ptr<frame> picture_;  // the opened cell's picture, while it is shown
    std::vector<std::uint8_t> canvas_;  // the sheet in the window's pixels, RGB
    std::unique_ptr<SDL_Texture, texture_release> texture_;
    int texture_width_ = 0;
    int texture_height_ = 0;
    std::uint32_t wake_type_;
    std::atomic<bool> wake_sent_{false};
    bool needs_drawing_ = false;
    bool ended_ = false;
};

} // namespace planeview
