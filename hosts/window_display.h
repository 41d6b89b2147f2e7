// A desktop window as the screen, through SDL2: the 640 x 225 frame shown as 640 x 450 (each row twice:
// the Z-100's pixels are twice as tall as wide), scaled by whole steps and letterboxed when the window
// is resized, keys from the window.
#pragma once

#include <memory>
#include <string>

#include "hosts/display.h"
#include "hosts/display_table.h"
#include "machine/frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace planeview {

class window_sheet;

class window_display final : public display {
public:
    // Opens the window, hidden until prepare_screen. video_drivers: SDL's video drivers to try, in order
    // ("x11,wayland"), so that no invisible offscreen driver is ever picked. nullptr, with SDL's reason in
    // error, when no window can be opened. lost: called when the X server goes away or another program
    // destroys the window.
    static std::unique_ptr<window_display> open(palette colours, const std::string& video_drivers,
                                                display_lost_function lost, std::string& error);

    ~window_display() override;
    window_display(const window_display&) = delete;
    window_display& operator=(const window_display&) = delete;

    // Shows the window, cleared to black.
    void prepare_screen() override;
    // Shows picture and names file_name in the title.
    void show(const frame& picture, const std::string& file_name) override;
    // Waits for a key in the window: Return and keypad Enter give 13, keys with a character their
    // code, every other key 32; closing the window gives 13.
    int read_key() override;
    // The window would close with the program: it stays, showing the last screen, until a key or a
    // close (a signal ends the program as at every wait).
    void hold_last_screen() override;
    // The contact sheet in the window (hosts/window_sheet.h).
    cell_board* sheet_board() override;

private:
    friend class window_sheet;  // draws the sheet with the window's renderer, and its pictures as show() does

    // SDL's objects, each released by its own call; the video subsystem, by SDL_Quit, after them.
    struct sdl_release {
        void operator()(SDL_Window* window) const;
        void operator()(SDL_Renderer* renderer) const;
        void operator()(SDL_Texture* texture) const;
    };
    struct sdl_video {
        sdl_video() = default;
        ~sdl_video();
        sdl_video(const sdl_video&) = delete;
        sdl_video& operator=(const sdl_video&) = delete;
    };

    using window_ptr = std::unique_ptr<SDL_Window, sdl_release>;
    using renderer_ptr = std::unique_ptr<SDL_Renderer, sdl_release>;
    using texture_ptr = std::unique_ptr<SDL_Texture, sdl_release>;

    window_display(palette colours, std::unique_ptr<sdl_video> video, window_ptr window, renderer_ptr renderer,
                   texture_ptr texture);
    void present();

    palette colours_;
    std::unique_ptr<sdl_video> video_;  // declared first: released last
    window_ptr window_;
    renderer_ptr renderer_;
    texture_ptr texture_;
    bool has_picture_ = false;
    std::unique_ptr<window_sheet> sheet_;  // declared last: released before the renderer
};

} // namespace planeview
