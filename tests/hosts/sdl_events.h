// Hand-made SDL events for the tests of what the window makes of them (no video driver needed).
#pragma once

#include <SDL.h>

namespace planeview::testing_events {

inline SDL_Event plain_event(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

inline SDL_Event key_event(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event = plain_event(type);
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

inline SDL_Event window_event(SDL_WindowEventID id)
{
    SDL_Event event = plain_event(SDL_WINDOWEVENT);
    event.window.event = static_cast<Uint8>(id);
    return event;
}

} // namespace planeview::testing_events
