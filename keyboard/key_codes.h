// The key codes the viewer acts on, the same from every display: carriage return ends the run, every
// other code goes on. A key without a character of its own (arrow, F key, Alt+key), and the end of a
// display's input, count as the space bar, the key the usage text asks for; closing a window counts as
// carriage return.
#pragma once

namespace planeview {

inline constexpr int carriage_return = 13;
inline constexpr int line_feed = 10;  // from a terminal, carriage return too (see terminal_input)
inline constexpr int space_bar = 32;
inline constexpr int escape_key = 27;                 // the Escape key alone
inline constexpr int other_key = space_bar;           // a key without a character code below 256

} // namespace planeview
