// One key press out of the bytes a terminal sent: a byte, one UTF-8 character, or one whole escape
// sequence (arrows, F keys, keypad, Alt+key); answers to terminal queries are no keys.
#pragma once

#include <cstddef>
#include <string_view>

#include "keyboard/key_codes.h"

namespace planeview {

struct key_scan {
    enum kind_t {
        key,         // code holds the key; length bytes make it
        answer,      // length bytes are an answer to a query (kitty, device attributes, reports): skip them
        incomplete,  // the bytes may be the start of a key: wait for more
        empty,       // nothing to read
    } kind = empty;
    std::size_t length = 0;
    int code = 0;
    bool operator==(const key_scan&) const = default;
};

// The key at the start of bytes. ASCII and control bytes are their own codes (13 for Enter); a UTF-8
// character gives its code point when below 256 (é is 233), else other_key (keyboard/key_codes.h); escape sequences give
// other_key, the Escape key alone 27; a byte that starts no valid UTF-8 character is its own code (a
// Latin-1 terminal). finished: no more bytes are coming soon, so a partial sequence is what it is (an
// ESC alone is the Escape key, an unfinished string is Alt and its first character).
key_scan scan_key(std::string_view bytes, bool finished);

} // namespace planeview
