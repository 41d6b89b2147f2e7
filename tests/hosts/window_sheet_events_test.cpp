// What the window's sheet makes of SDL events, fed hand-made ones (no video driver needed).
#include <gtest/gtest.h>

#include "hosts/window_sheet_events.h"
#include "tests/hosts/case_name.h"
#include "tests/hosts/sdl_events.h"

namespace planeview {
namespace {

using testing_events::key_event;
using testing_events::plain_event;
using testing_events::window_event;

// Lies off the start of SDL's user events, so the wake row passes by the type handed to
// sheet_action_of and not by SDL_USEREVENT itself. The next type up, wake_type + 1, must be
// ignored.
constexpr std::uint32_t wake_type = SDL_USEREVENT + 3;

// A press of a mouse button at x, y in the window; clicks is 1 for a single click and 2 for a
// double one.
SDL_Event button(Uint8 which, int x, int y, Uint8 clicks)
{
    // SDL_Event is a union whose members all begin with the type, so the event is made first and
    // the button's fields are filled in after it.
    SDL_Event event = plain_event(SDL_MOUSEBUTTONDOWN);
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = clicks;
    return event;
}

// In SDL a positive y is a turn away from the user, and SDL_MOUSEWHEEL_FLIPPED says that the
// values are reversed. A y of 0 leaves no vertical turn, which is how the sideways row is made.
SDL_Event wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event = plain_event(SDL_MOUSEWHEEL);
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

// For actions told by their kind alone; the other fields keep their defaults.
sheet_action act(sheet_action::kind_t kind) { return {kind}; }

// The expected action for a navigation key: the kind is move, and step says where to.
sheet_action moves(grid_move step)
{
    sheet_action action{sheet_action::move};
    action.step = step;
    return action;
}

// Expects the coordinates and the click count to come through unchanged: a double click at 12, 9
// gives 12, 9 and 2.
sheet_action clicked(int x, int y, int clicks)
{
    sheet_action action{sheet_action::click};
    action.x = x;
    action.y = y;
    action.clicks = clicks;
    return action;
}

// Positive pixels belong to a turn towards the user. wheel(1) gives -wheel_step, wheel(-2) gives 2
// * wheel_step, and a flipped wheel(1) gives +wheel_step, as the reversal cancels the sign change.
sheet_action scrolled(int pixels)
{
    sheet_action action{sheet_action::wheel};
    action.pixels = pixels;
    return action;
}

// One row: an event and the whole action expected of it, with a label that also becomes the test's
// name.
struct sheet_event_case {
    const char* what;
    SDL_Event event;
    sheet_action expected;
};

// Has to share the namespace of sheet_event_case for GoogleTest to find it.
void PrintTo(const sheet_event_case& c, std::ostream* os) { *os << c.what; }

class sheet_events : public testing::TestWithParam<sheet_event_case> {};

TEST_P(sheet_events, mean_what_the_sheet_does)
{
    // wake_type goes in with every row, so the keyboard, mouse and window rows also show that they
    // are not taken for a wake-up.
    EXPECT_EQ(GetParam().expected, sheet_action_of(GetParam().event, wake_type)) << GetParam().what;
}

// Held keys differ by purpose: a repeated Down moves again, but a repeated Return is ignored, so
// holding it enters once. Both q rows carry SDLK_q, as SDL names the key and leaves Shift to the
// modifiers. Closing the window and SDL_QUIT both quit.
INSTANTIATE_TEST_SUITE_P(
    keys_mouse_and_window, sheet_events,
    testing::Values(
        sheet_event_case{"Left", key_event(SDL_KEYDOWN, SDLK_LEFT), moves(grid_move::left)},
        sheet_event_case{"Right", key_event(SDL_KEYDOWN, SDLK_RIGHT), moves(grid_move::right)},
        sheet_event_case{"Up", key_event(SDL_KEYDOWN, SDLK_UP), moves(grid_move::up)},
        sheet_event_case{"Down", key_event(SDL_KEYDOWN, SDLK_DOWN), moves(grid_move::down)},
        sheet_event_case{"held Down moves on", key_event(SDL_KEYDOWN, SDLK_DOWN, KMOD_NONE, 1), moves(grid_move::down)},
        sheet_event_case{"Page Up", key_event(SDL_KEYDOWN, SDLK_PAGEUP), moves(grid_move::page_up)},
        sheet_event_case{"Page Down", key_event(SDL_KEYDOWN, SDLK_PAGEDOWN), moves(grid_move::page_down)},
        sheet_event_case{"Home", key_event(SDL_KEYDOWN, SDLK_HOME), moves(grid_move::first)},
        sheet_event_case{"End", key_event(SDL_KEYDOWN, SDLK_END), moves(grid_move::last)},
        sheet_event_case{"Return", key_event(SDL_KEYDOWN, SDLK_RETURN), act(sheet_action::enter)},
        sheet_event_case{"keypad Enter", key_event(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NUM), act(sheet_action::enter)},
        sheet_event_case{"held Return once", key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1), act(sheet_action::ignore)},
        sheet_event_case{"Escape", key_event(SDL_KEYDOWN, SDLK_ESCAPE), act(sheet_action::back)},
        sheet_event_case{"q", key_event(SDL_KEYDOWN, SDLK_q), act(sheet_action::quit)},
        sheet_event_case{"Q", key_event(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT), act(sheet_action::quit)},
        sheet_event_case{"space", key_event(SDL_KEYDOWN, SDLK_SPACE), act(sheet_action::ignore)},
        sheet_event_case{"another letter", key_event(SDL_KEYDOWN, SDLK_a), act(sheet_action::ignore)},
        sheet_event_case{"release of q", [] {
                             SDL_Event event = key_event(SDL_KEYDOWN, SDLK_q);
                             // Nothing but the type differs from the event of the "q" row, so the
                             // type alone must turn quit into ignore.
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
        sheet_event_case{"quit", plain_event(SDL_QUIT), act(sheet_action::quit)},
        sheet_event_case{"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), act(sheet_action::redraw)},
        sheet_event_case{"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), act(sheet_action::redraw)},
        sheet_event_case{"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), act(sheet_action::ignore)},
        sheet_event_case{"the next cell", plain_event(wake_type), act(sheet_action::wake)},
        sheet_event_case{"another user event", plain_event(wake_type + 1), act(sheet_action::ignore)}),
    [](const testing::TestParamInfo<sheet_event_case>& info) { return case_name(info.param.what); });

} // namespace
} // namespace planeview
