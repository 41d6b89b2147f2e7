#include "hosts/window_keys.h"

#include "hosts/display.h"

namespace planeview {

namespace {

window_reaction key_code(int code) { return {window_reaction::key, code}; }

// Modifier and lock keys change other keys; pressed alone they are no key.
bool is_modifier(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
    }
}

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
        if (is_modifier(sym))
            return {};
        // Keys without a character carry the scancode mask and lie above 127, as do symbols beyond
        // ASCII; SDLK_UNKNOWN (0) is a key without a known symbol.
        if (sym <= 0 || sym > 127)
            return key_code(other_key);  // arrows, F keys, keypad, Menu, symbols beyond ASCII such as é
        if ((event.key.keysym.mod & KMOD_CTRL) && sym >= 'a' && sym <= 'z')
            return key_code(sym - 'a' + 1);
        return key_code(sym);
    }
    default:
        return {};
    }
}

} // namespace planeview
