// The window's event-to-key mapping, fed hand-made SDL events (no video driver needed).
#include <gtest/gtest.h>

#include "hosts/window_keys.h"
#include "tests/hosts/case_name.h"
#include "tests/hosts/sdl_events.h"

using planeview::react_to_event;
using planeview::window_reaction;

namespace {

using planeview::testing_events::key_event;
using planeview::testing_events::plain_event;
using planeview::testing_events::window_event;

// One row of the table: an SDL event and the reaction it must give. The event is held by value,
// complete before the test body sees it, while what is a bare pointer and so needs text that
// outlives the tests, such as the string literals used below. The label serves three times: as the
// test's name through case_name, in PrintTo, and in the failure message.
struct event_case {
    const char* what;
    SDL_Event event;
    window_reaction expected;
};

// Builds the expected reaction for a key code: key('q') is 113, and key(13) stands for Return,
// keypad Enter, a closed window and SDL_QUIT alike, so these four cannot be told apart by their
// result.
constexpr window_reaction key(int code) { return {window_reaction::key, code}; }
// The same value as the space row's key(32), so a row that expects it cannot tell an arrow from a
// space. 0xE9 and 0x3B1 also end here instead of keeping their own codes, as does keypad 1 even
// with Num Lock on.
constexpr window_reaction other = key(32);  // every key without an ASCII character
// No key goes with a redraw, so its code is 0.
constexpr window_reaction redraw{window_reaction::redraw, 0};
// Relies on a value-initialised window_reaction meaning no reaction: a changed default there would
// change what every row that expects nothing demands.
constexpr window_reaction nothing{};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// event_case. Without it a failure would show the row as raw bytes.
void PrintTo(const event_case& c, std::ostream* os) { *os << c.what; }

// Needs no set-up or shared state, as each test takes all its input from its row.
class window_events : public testing::TestWithParam<event_case> {};

// Runs once for each row, so a new case needs a new row and no new code here.
TEST_P(window_events, react_as_the_console_would)
{
    // The label is streamed in so that a failure names its row, since this one line serves them
    // all.
    EXPECT_EQ(GetParam().expected, react_to_event(GetParam().event)) << GetParam().what;
}

// The rows go from keys with a code of their own, through repeats, releases and keys without a
// character, to modifiers, locks and window events. Shift leaves a letter as it is ('a' stays 97,
// not 65), while Ctrl turns 'c' (99) into control code 3. A repeat gives nothing, so a held Return
// counts once. GoogleTest wants unique names of letters, digits and underscores, so two labels
// must still differ after case_name has turned them into names.
INSTANTIATE_TEST_SUITE_P(
    keys_and_window, window_events,
    testing::Values(
        event_case{"Return", key_event(SDL_KEYDOWN, SDLK_RETURN), key(13)},
        event_case{"keypad Enter", key_event(SDL_KEYDOWN, SDLK_KP_ENTER), key(13)},
        event_case{"space", key_event(SDL_KEYDOWN, SDLK_SPACE), key(32)},
        event_case{"letter", key_event(SDL_KEYDOWN, SDLK_q), key('q')},
        event_case{"shifted letter is the key", key_event(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), key('a')},
        event_case{"Ctrl-C is its control code", key_event(SDL_KEYDOWN, SDLK_c, KMOD_RCTRL), key(3)},
        event_case{"Escape", key_event(SDL_KEYDOWN, SDLK_ESCAPE), key(27)},
        event_case{"Delete", key_event(SDL_KEYDOWN, SDLK_DELETE), key(127)},
        event_case{"Latin-1 letter is another key", key_event(SDL_KEYDOWN, 0xE9), other},
        event_case{"beyond Latin-1 is another key", key_event(SDL_KEYDOWN, 0x3B1), other},
        event_case{"unknown symbol is another key", key_event(SDL_KEYDOWN, SDLK_UNKNOWN), other},
        event_case{"repeat of Return", key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1), nothing},
        event_case{"repeat of Right", key_event(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE, 1), nothing},
        event_case{"release of space", key_event(SDL_KEYUP, SDLK_SPACE), nothing},
        event_case{"release of Right", key_event(SDL_KEYUP, SDLK_RIGHT), nothing},
        event_case{"Left", key_event(SDL_KEYDOWN, SDLK_LEFT), other},
        event_case{"Right", key_event(SDL_KEYDOWN, SDLK_RIGHT), other},
        event_case{"Up", key_event(SDL_KEYDOWN, SDLK_UP), other},
        event_case{"Down", key_event(SDL_KEYDOWN, SDLK_DOWN), other},
        event_case{"Shift Right", key_event(SDL_KEYDOWN, SDLK_RIGHT, KMOD_LSHIFT), other},
        event_case{"Ctrl Right", key_event(SDL_KEYDOWN, SDLK_RIGHT, KMOD_LCTRL), other},
        event_case{"F1", key_event(SDL_KEYDOWN, SDLK_F1), other},
        event_case{"F12", key_event(SDL_KEYDOWN, SDLK_F12), other},
        event_case{"Home", key_event(SDL_KEYDOWN, SDLK_HOME), other},
        event_case{"Page Down", key_event(SDL_KEYDOWN, SDLK_PAGEDOWN), other},
        event_case{"Insert", key_event(SDL_KEYDOWN, SDLK_INSERT), other},
        event_case{"Menu", key_event(SDL_KEYDOWN, SDLK_APPLICATION), other},
        event_case{"keypad 1 with Num Lock", key_event(SDL_KEYDOWN, SDLK_KP_1, KMOD_NUM), other},
        event_case{"keypad 1 without Num Lock", key_event(SDL_KEYDOWN, SDLK_KP_1), other},
        event_case{"keypad plus with Num Lock", key_event(SDL_KEYDOWN, SDLK_KP_PLUS, KMOD_NUM), other},
        event_case{"keypad plus without Num Lock", key_event(SDL_KEYDOWN, SDLK_KP_PLUS), other},
        event_case{"keypad Enter with Num Lock", key_event(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NUM), key(13)},
        event_case{"left Shift alone", key_event(SDL_KEYDOWN, SDLK_LSHIFT), nothing},
        event_case{"right Shift alone", key_event(SDL_KEYDOWN, SDLK_RSHIFT, KMOD_RSHIFT), nothing},
        event_case{"left Ctrl alone", key_event(SDL_KEYDOWN, SDLK_LCTRL), nothing},
        event_case{"right Ctrl alone", key_event(SDL_KEYDOWN, SDLK_RCTRL), nothing},
        event_case{"left Alt alone", key_event(SDL_KEYDOWN, SDLK_LALT), nothing},
        event_case{"AltGr alone", key_event(SDL_KEYDOWN, SDLK_RALT), nothing},
        event_case{"Mode switch alone", key_event(SDL_KEYDOWN, SDLK_MODE), nothing},
        event_case{"left Super alone", key_event(SDL_KEYDOWN, SDLK_LGUI), nothing},
        event_case{"right Super alone", key_event(SDL_KEYDOWN, SDLK_RGUI), nothing},
        event_case{"Caps Lock", key_event(SDL_KEYDOWN, SDLK_CAPSLOCK), nothing},
        event_case{"Num Lock", key_event(SDL_KEYDOWN, SDLK_NUMLOCKCLEAR), nothing},
        event_case{"Scroll Lock", key_event(SDL_KEYDOWN, SDLK_SCROLLLOCK), nothing},
        event_case{"window closed", window_event(SDL_WINDOWEVENT_CLOSE), key(13)},
        event_case{"quit (also SIGINT)", plain_event(SDL_QUIT), key(13)},
        event_case{"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), redraw},
        event_case{"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), redraw},
        event_case{"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), nothing},
        event_case{"mouse click", plain_event(SDL_MOUSEBUTTONDOWN), nothing},
        event_case{"mouse wheel", plain_event(SDL_MOUSEWHEEL), nothing}),
    [](const testing::TestParamInfo<event_case>& info) { return case_name(info.param.what); });

} // namespace
