// What the window's sheet makes of SDL events, fed hand-made ones (no video driver needed).
#include <gtest/gtest.h>

#include "hosts/window_sheet_events.h"
#include "tests/hosts/case_name.h"

namespace planeview {
namespace {

constexpr std::uint32_t wake_type = SDL_USEREVENT + 3;

SDL_Event key_down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

SDL_Event typed(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event window_event(SDL_WindowEventID id)
{
    SDL_Event event = typed(SDL_WINDOWEVENT);
    event.window.event = static_cast<Uint8>(id);
    return event;
}

SDL_Event button(Uint8 which, int x, int y, Uint8 clicks)
{
    SDL_Event event = typed(SDL_MOUSEBUTTONDOWN);
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = clicks;
    return event;
}

SDL_Event wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event = typed(SDL_MOUSEWHEEL);
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

sheet_action act(sheet_action::kind_t kind) { return {kind}; }

sheet_action moves(grid_move step)
{
    sheet_action action{sheet_action::move};
    action.step = step;
    return action;
}

sheet_action clicked(int x, int y, int clicks)
{
    sheet_action action{sheet_action::click};
    action.x = x;
    action.y = y;
    action.clicks = clicks;
    return action;
}

sheet_action scrolled(int pixels)
{
    sheet_action action{sheet_action::wheel};
    action.pixels = pixels;
    return action;
}

struct sheet_event_case {
    const char* what;
    SDL_Event event;
    sheet_action expected;
};

void PrintTo(const sheet_event_case& c, std::ostream* os) { *os << c.what; }

class sheet_events : public testing::TestWithParam<sheet_event_case> {};

TEST_P(sheet_events, mean_what_the_sheet_does)
{
    EXPECT_EQ(GetParam().expected, sheet_action_of(GetParam().event, wake_type)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    keys_mouse_and_window, sheet_events,
    testing::Values(
        sheet_event_case{"Left", key_down(SDLK_LEFT), moves(grid_move::left)},
        sheet_event_case{"Right", key_down(SDLK_RIGHT), moves(grid_move::right)},
        sheet_event_case{"Up", key_down(SDLK_UP), moves(grid_move::up)},
        sheet_event_case{"Down", key_down(SDLK_DOWN), moves(grid_move::down)},
        sheet_event_case{"held Down moves on", key_down(SDLK_DOWN, KMOD_NONE, 1), moves(grid_move::down)},
        sheet_event_case{"Page Up", key_down(SDLK_PAGEUP), moves(grid_move::page_up)},
        sheet_event_case{"Page Down", key_down(SDLK_PAGEDOWN), moves(grid_move::page_down)},
        sheet_event_case{"Home", key_down(SDLK_HOME), moves(grid_move::first)},
        sheet_event_case{"End", key_down(SDLK_END), moves(grid_move::last)},
        sheet_event_case{"Return", key_down(SDLK_RETURN), act(sheet_action::enter)},
        sheet_event_case{"keypad Enter", key_down(SDLK_KP_ENTER, KMOD_NUM), act(sheet_action::enter)},
        sheet_event_case{"held Return once", key_down(SDLK_RETURN, KMOD_NONE, 1), act(sheet_action::ignore)},
        sheet_event_case{"Escape", key_down(SDLK_ESCAPE), act(sheet_action::back)},
        sheet_event_case{"q", key_down(SDLK_q), act(sheet_action::quit)},
        sheet_event_case{"Q", key_down(SDLK_q, KMOD_LSHIFT), act(sheet_action::quit)},
        sheet_event_case{"space", key_down(SDLK_SPACE), act(sheet_action::ignore)},
        sheet_event_case{"another letter", key_down(SDLK_a), act(sheet_action::ignore)},
        sheet_event_case{"release of q", [] {
                             SDL_Event event = key_down(SDLK_q);
                             event.type = SDL_KEYUP;
                             return event;
                         }(),
                         act(sheet_action::ignore)},
        sheet_event_case{"left click", button(SDL_BUTTON_LEFT, 300, 170, 1), clicked(300, 170, 1)},
        sheet_event_case{"double click", button(SDL_BUTTON_LEFT, 12, 9, 2), clicked(12, 9, 2)},
        sheet_event_case{"right click", button(SDL_BUTTON_RIGHT, 300, 170, 1), act(sheet_action::ignore)},
        sheet_event_case{"wheel away", wheel(1), scrolled(-sheet_grid::wheel_step)},
        sheet_event_case{"wheel towards, two steps", wheel(-2), scrolled(2 * sheet_grid::wheel_step)},
        sheet_event_case{"flipped wheel away", wheel(1, SDL_MOUSEWHEEL_FLIPPED), scrolled(sheet_grid::wheel_step)},
        sheet_event_case{"sideways wheel", wheel(0), act(sheet_action::ignore)},
        sheet_event_case{"window closed", window_event(SDL_WINDOWEVENT_CLOSE), act(sheet_action::quit)},
        sheet_event_case{"quit", typed(SDL_QUIT), act(sheet_action::quit)},
        sheet_event_case{"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), act(sheet_action::redraw)},
        sheet_event_case{"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), act(sheet_action::redraw)},
        sheet_event_case{"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), act(sheet_action::ignore)},
        sheet_event_case{"the next cell", typed(wake_type), act(sheet_action::wake)},
        sheet_event_case{"another user event", typed(wake_type + 1), act(sheet_action::ignore)}),
    [](const testing::TestParamInfo<sheet_event_case>& info) { return case_name(info.param.what); });

} // namespace
} // namespace planeview
