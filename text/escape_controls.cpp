#include "escape_controls.h"

namespace text {

namespace {

// The letter of a C escape for the byte, or 0 where there is none.
char escape_letter(unsigned char c)
{
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case 0x1b: return 'e';
    case '\\': return '\\';
    default: return 0;
    }
}

} // namespace

std::string escape_controls(std::string_view name)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (const char letter = escape_letter(c)) {
            shown += '\\';
            shown += letter;
        } else if (c < 0x20 || c == 0x7f) {
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 0xf];
        } else {
            shown += byte;
        }
    }
    return shown;
}

} // namespace text
