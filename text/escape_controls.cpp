#include "text/escape_controls.h"

#include "text/utf8.h"

namespace planeview::text {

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

void append_hex(std::string& shown, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    shown += "\\x";
    shown += hex[c >> 4];
    shown += hex[c & 0xf];
}

} // namespace

std::string escape_controls(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    std::size_t at = 0;
    while (at < name.size()) {
        const auto c = static_cast<unsigned char>(name[at]);
        if (c >= 0x80) {
            // A whole UTF-8 character passes, unless it is a C1 control (U+0080 to U+009F), which
            // terminals obey as they do ESC sequences; stray or malformed bytes are shown as bytes.
            const utf8_char character = decode_utf8(name.substr(at));
            const bool whole = character.status == utf8_char::ok;
            const std::size_t length = whole ? character.length : 1;
            if (!whole || character.code < 0xa0) {
                for (std::size_t i = 0; i < length; ++i)
                    append_hex(shown, static_cast<unsigned char>(name[at + i]));
            } else {
                shown.append(name.substr(at, length));
            }
            at += length;
            continue;
        }
        if (const char letter = escape_letter(c)) {
            shown += '\\';
            shown += letter;
        } else if (c < 0x20 || c == 0x7f) {
            append_hex(shown, c);
        } else {
            shown += static_cast<char>(c);
        }
        ++at;
    }
    return shown;
}

} // namespace planeview::text
