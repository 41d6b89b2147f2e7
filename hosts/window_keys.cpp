#include "window_keys.h"

#include "display.h"

namespace planeview {

namespace {


window_reaction key_code(int code) { return {window_reaction::key, code}; }

} // namespace

window_reaction react_to_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        return key_code(carriage_return);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return key_code(carriage_return);
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return {window_reaction::redraw, 0};
        default: return {};
        }
    case SDL_KEYDOWN: {
        if (event.key.repeat)
            return {};
        const SDL_Keycode sym = event.key.keysym.sym;
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
            return key_code(carriage_return);
        // Special keys (arrows, function keys, modifiers) carry the scancode mask and lie above 255.
        if (sym < 0 || sym > 255)
            return {};
        if ((event.key.keysym.mod & KMOD_CTRL) && sym >= 'a' && sym <= 'z')
            return key_code(sym - 'a' + 1);
        return key_code(sym);
    }
    default:
        return {};
    }
}

} // namespace planeview
