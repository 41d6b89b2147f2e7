/*
 * Translates one SDL event into one sheet_action, keeping no state. It does not know whether a
 * picture is open: window_sheet's handle decides what an action does then. Anything without a
 * meaning here comes back as ignore.
 */
#include "hosts/window_sheet_events.h"

namespace planeview {

namespace {

sheet_action moved(grid_move step)
{
    sheet_action action;
    action.kind = sheet_action::move;
    action.step = step;
    return action;
}

// Looks at the key's symbol alone, so Ctrl or Alt held down changes nothing.
sheet_action key_action(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LEFT: return moved(grid_move::left);
    case SDLK_RIGHT: return moved(grid_move::right);
    case SDLK_UP: return moved(grid_move::up);
    case SDLK_DOWN: return moved(grid_move::down);
    case SDLK_PAGEUP: return moved(grid_move::page_up);
    case SDLK_PAGEDOWN: return moved(grid_move::page_down);
    case SDLK_HOME: return moved(grid_move::first);
    case SDLK_END: return moved(grid_move::last);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {sheet_action::enter};
    case SDLK_ESCAPE: return {sheet_action::back};
    case SDLK_q: return {sheet_action::quit};  // with or without Shift
    default: return {};
    }
}

} // namespace

sheet_action sheet_action_of(const SDL_Event& event, std::uint32_t wake_type)
{
    // Tested ahead of the switch because the type is handed out at run time and cannot be a case
    // label.
    if (event.type == wake_type)
        return {sheet_action::wake};
    switch (event.type) {
    case SDL_QUIT: return {sheet_action::quit};
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return {sheet_action::quit};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return {sheet_action::redraw};
        default: return {};
        }
    case SDL_KEYDOWN: {
        const sheet_action action = key_action(event.key.keysym.sym);
        // A held arrow moves on; a held Return would open and close the picture by turns.
        return event.key.repeat && action.kind != sheet_action::move ? sheet_action{} : action;
    }
    // Acts on the press, not the release. The position stays in window coordinates; handle
    // converts it to pixels.
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT)
            return {};
        sheet_action action{sheet_action::click};
        action.x = event.button.x;
        action.y = event.button.y;
        action.clicks = event.button.clicks;
        return action;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its values with the opposite sign, so they are turned back
        // first. Purely sideways scrolling has y = 0 and is ignored.
        const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (steps == 0)
            return {};
        sheet_action action{sheet_action::wheel};
        // One step away from the user, y = 1, gives minus one wheel_step; y = -2 gives two
        // wheel_steps down.
        action.pixels = -steps * sheet_grid::wheel_step;  // the wheel turned away scrolls up
        return action;
    }
    default: return {};
    }
}

} // namespace planeview
