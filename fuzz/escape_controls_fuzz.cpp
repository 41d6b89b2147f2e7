// Names as messages show them, with their control characters escaped, on any bytes.
// - The shown form holds no C0 control or DEL, no C1 control (U+0080 to U+009F), and is well-formed
//   UTF-8.
// - It reads back: undoing the escapes gives the name, byte for byte.
// - A name of well-formed UTF-8 without controls and without a backslash (which is shown doubled)
//   is shown unchanged.
// Input: the name's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "text/escape_controls.h"

namespace {

using fuzzing::require;

// The length of the well-formed UTF-8 character at the start of bytes, or 0: written from the
// Unicode table of well-formed byte sequences.
std::size_t character_length(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto in = [&](std::size_t i, unsigned low, unsigned high) {
        return i < bytes.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead <= 0x7f)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return in(1, 0x80, 0xbf) ? 2 : 0;
    if (lead == 0xe0)
        return in(1, 0xa0, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
    if ((lead >= 0xe1 && lead <= 0xec) || lead == 0xee || lead == 0xef)
        return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
    if (lead == 0xed)
        return in(1, 0x80, 0x9f) && in(2, 0x80, 0xbf) ? 3 : 0;
    if (lead == 0xf0)
        return in(1, 0x90, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3)
        return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
    if (lead == 0xf4)
        return in(1, 0x80, 0x8f) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
    return 0;
}

bool is_control_free_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = character_length(text.substr(at));
        if (n == 0)
            return false;
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20 || lead == 0x7f || (lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0))
            return false;
        at += n;
    }
    return true;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The escapes undone; false where the shown form has an escape that is not one of its own.
bool unescape(std::string_view shown, std::string& name)
{
    static constexpr std::string_view letters = "abtnvfre\\";
    static constexpr std::string_view bytes = "\a\b\t\n\v\f\r\033\\";
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\') {
            name += shown[at];
            continue;
        }
        if (++at == shown.size())
            return false;
        if (const std::size_t letter = letters.find(shown[at]); letter != std::string_view::npos) {
            name += bytes[letter];
        } else if (shown[at] == 'x' && at + 2 < shown.size() && hex_digit(shown[at + 1]) >= 0 &&
                   hex_digit(shown[at + 2]) >= 0) {
            name += static_cast<char>(hex_digit(shown[at + 1]) * 16 + hex_digit(shown[at + 2]));
            at += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string shown = planeview::text::escape_controls(name);
    require(is_control_free_utf8(shown), "the shown form has a control or is not well-formed UTF-8");
    std::string back;
    require(unescape(shown, back), "the shown form has an escape of no meaning");
    require(back == name, "the shown form does not read back as the name");
    if (is_control_free_utf8(name) && name.find('\\') == std::string_view::npos)
        require(shown == name, "a plain name was changed");
    return 0;
}
