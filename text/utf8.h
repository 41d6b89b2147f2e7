// The one UTF-8 decoder of the project: key presses, escape sequences, shown names and their cut.
//   0xxxxxxx                              U+0000 .. U+007F
//   110xxxxx 10xxxxxx                     U+0080 .. U+07FF     (lead 0xC2 .. 0xDF)
//   1110xxxx 10xxxxxx 10xxxxxx            U+0800 .. U+FFFF     (lead 0xE0 .. 0xEF), no surrogates
//   11110xxx 10xxxxxx 10xxxxxx 10xxxxxx   U+10000 .. U+10FFFF  (lead 0xF0 .. 0xF4)
#pragma once

#include <cstddef>
#include <string_view>

namespace planeview::text {

// Bytes of the character that first leads: 1 for ASCII, 2 to 4 for a lead byte, 0 for a byte that
// leads nothing (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
std::size_t utf8_lead_length(unsigned char first);

struct utf8_char {
    enum status_t {
        ok,          // length bytes make the character code
        incomplete,  // the bytes end inside a character that may still be completed; length bytes so far
        invalid,     // the first byte starts no well-formed character (length 1)
    } status = invalid;
    std::size_t length = 1;
    char32_t code = 0;
};

// The character at the start of bytes, which are not empty. Overlong forms, surrogates and values past
// U+10FFFF are invalid.
utf8_char decode_utf8(std::string_view bytes);

} // namespace planeview::text
