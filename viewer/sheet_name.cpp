/*
 * Reduces a path to an ASCII line of at most columns characters. The cut comes last, when one byte
 * is one column.
 */
#include "viewer/sheet_name.h"

#include "text/escape_controls.h"
#include "text/utf8.h"

namespace planeview {

std::string sheet_name(std::string_view path, std::size_t columns)
{
    std::string_view base = path;
    // A path that ends in '/' has nothing after it to show and is kept whole.
    if (const std::size_t slash = base.find_last_of('/');
        slash != std::string_view::npos && slash + 1 < base.size())
        base.remove_prefix(slash + 1);
    const std::string escaped = text::escape_controls(base);
    std::string ascii;
    for (std::size_t at = 0; at < escaped.size();) {
        if (static_cast<unsigned char>(escaped[at]) < 0x80) {
            ascii += escaped[at++];
            continue;
        }
        const text::utf8_char c = text::decode_utf8(std::string_view(escaped).substr(at));
        ascii += '?';
        // An invalid byte is stepped over alone, so the loop always advances.
        at += c.status == text::utf8_char::invalid ? 1 : c.length;
    }
    constexpr std::string_view cut = "...";
    if (ascii.size() <= columns || columns <= cut.size())
        return ascii.substr(0, columns);
    // With 16 columns, 13 are kept, 7 in front and 6 behind: "holiday-photo-0012.png" becomes
    // "holiday...12.png".
    const std::size_t kept = columns - cut.size();
    const std::size_t head = (kept + 1) / 2;
    return ascii.substr(0, head) + std::string(cut) + ascii.substr(ascii.size() - (kept - head));
}

} // namespace planeview
