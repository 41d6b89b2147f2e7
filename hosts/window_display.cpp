#include "hosts/window_display.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "hosts/window_keys.h"
#include "hosts/window_sheet.h"
#include "hosts/x11_wakeup_errors.h"
#include "hosts/x11_window_lost.h"
#include "machine/pixels.h"

namespace planeview {

namespace {

constexpr char program_name[] = "planeview";
constexpr int shown_width = frame::shown_width;
constexpr int shown_height = frame::shown_height;

// The X window under window, or 0 when it is none (Wayland).
unsigned long x11_window_of(SDL_Window* window)
{
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11)
        return system.info.x11.window;
    return 0;
}

// Names the window's class (WM_CLASS) planeview, whatever the program's file is called (pv-planeview
// when installed), so that desktops match it to the desktop entry's StartupWMClass. Before the window
// is first mapped, where window managers read it.
void name_x11_class(SDL_Window* window)
{
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11)
        return;
    std::string name = program_name;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(system.info.x11.display, system.info.x11.window, &hint);
}

} // namespace

std::unique_ptr<window_display> window_display::open(palette colours, const std::string& video_drivers,
                                                     display_lost_function lost, std::string& error)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers.c_str());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: doubled rows stay crisp
    // A picture of 640 x 225 needs no GL: SDL's software renderer draws into the window's own surface
    // (shared memory with the X server), so that neither Mesa nor its compiler is loaded.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SIGINT and SIGTERM end the program as with the other displays; SDL would turn them into a quit
    // event, which counts as Return.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The wake-up's handler last, so that it sees the errors first: the window's destruction by the
    // program itself is no loss.
    install_x11_window_lost_handlers(lost);
    install_x11_wakeup_error_handler();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto video = std::make_unique<sdl_video>();
    window_ptr window(SDL_CreateWindow(program_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shown_width,
                                       shown_height,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    renderer_ptr renderer(window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE) : nullptr);
    texture_ptr texture(renderer ? SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                                     SDL_TEXTUREACCESS_STREAMING, frame::width, frame::height)
                                 : nullptr);
    if (!texture) {
        error = SDL_GetError();
        return nullptr;
    }
    // Logical size with whole steps: letterboxed, the shape kept, every pixel the same size; the
    // renderer works in the window's real pixels, so high-density screens stay sharp.
    SDL_RenderSetLogicalSize(renderer.get(), shown_width, shown_height);
    SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE);
    SDL_SetWindowMinimumSize(window.get(), shown_width, shown_height);  // whole steps never shrink below 1
    x11_window_in_use(x11_window_of(window.get()));
    name_x11_class(window.get());
    return std::unique_ptr<window_display>(new window_display(colours, std::move(video), std::move(window),
                                                              std::move(renderer), std::move(texture)));
}

void window_display::sdl_release::operator()(SDL_Window* window) const
{
    x11_window_in_use(0);
    if (const unsigned long x11_window = x11_window_of(window))
        x11_window_ending(x11_window);
    SDL_DestroyWindow(window);
}
void window_display::sdl_release::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void window_display::sdl_release::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
window_display::sdl_video::~sdl_video() { SDL_Quit(); }

window_display::window_display(palette colours, std::unique_ptr<sdl_video> video, window_ptr window,
                               renderer_ptr renderer, texture_ptr texture)
    : colours_(colours), video_(std::move(video)), window_(std::move(window)), renderer_(std::move(renderer)),
      texture_(std::move(texture))
{
}

window_display::~window_display() = default;

void window_display::prepare_screen()
{
    SDL_ShowWindow(window_.get());
    present();
}

void window_display::show(const frame& picture, const std::string& file_name)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0)
        return;
    const std::span<const std::uint8_t> levels(picture.levels);
    for (int y = 0; y < frame::height; ++y)
        levels_to_pixels(levels.subspan(static_cast<std::size_t>(y) * frame::width, frame::width), colours_,
                         pixel_format::argb8888,
                         static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    SDL_UnlockTexture(texture_.get());
    has_picture_ = true;
    SDL_SetWindowTitle(window_.get(), (std::string(program_name) + " - " + file_name).c_str());
    present();
}

void window_display::present()
{
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    if (has_picture_)
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);  // 640 x 225 onto 640 x 450
    SDL_RenderPresent(renderer_.get());
}

int window_display::read_key()
{
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        const window_reaction reaction = react_to_event(event);
        if (reaction.kind == window_reaction::key)
            return reaction.code;
        if (reaction.kind == window_reaction::redraw)
            present();
    }
    return carriage_return;  // the event queue is gone: treat as closing
}

cell_board* window_display::sheet_board()
{
    if (!sheet_)
        sheet_ = std::make_unique<window_sheet>(*this);
    return sheet_.get();
}

void window_display::hold_last_screen()
{
    // The failure's message is on standard output, buffered when that is a file or a pipe: out with
    // it before the wait. A write error stays marked on the stream for the exit status.
    std::fflush(stdout);
    read_key();  // whichever key: the run has ended
}

} // namespace planeview
