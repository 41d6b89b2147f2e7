#include "text/escape_controls.h"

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

// The length of the well-formed UTF-8 character at the start of bytes (2 to 4), or 0 where there is
// none: a stray continuation byte, a cut sequence, an overlong form, a surrogate or a value past
// U+10FFFF.
std::size_t utf8_length(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0fU;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07U;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xc0U) != 0x80U)
            return 0;
        value = (value << 6) | (next & 0x3fU);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return length;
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
            const std::size_t length = utf8_length(name.substr(at));
            const bool c1_control = length == 2 && c == 0xc2 && static_cast<unsigned char>(name[at + 1]) < 0xa0;
            if (length == 0 || c1_control) {
                const std::size_t shown_bytes = length == 0 ? 1 : length;
                for (std::size_t i = 0; i < shown_bytes; ++i)
                    append_hex(shown, static_cast<unsigned char>(name[at + i]));
                at += shown_bytes;
            } else {
                shown.append(name.substr(at, length));
                at += length;
            }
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
