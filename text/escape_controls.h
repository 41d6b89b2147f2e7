// Names and arguments shown in messages, with every control character escaped, so that a file name
// from a directory anyone may write to cannot move the cursor, retitle or clear the user's terminal,
// or split a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace planeview::text {

// "a\x1b]2;x\a.raw" -> "a\e]2;x\a.raw" (as C escapes): \a \b \t \n \v \f \r \e, other bytes below 0x20
// and 0x7f as \xHH, and a backslash as \\ so that the escaped form reads back unambiguously. Whole
// UTF-8 characters pass unchanged, except the C1 controls U+0080 to U+009F (a terminal obeys U+009B as
// it does ESC [), whose bytes are shown as \xHH, as is every byte that is not part of a well-formed
// UTF-8 character.
std::string escape_controls(std::string_view name);

} // namespace planeview::text
