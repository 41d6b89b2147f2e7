#include "hosts/terminal/name_line.h"

#include <algorithm>
#include <clocale>
#include <cwchar>

#include "text/escape_controls.h"
#include "text/utf8.h"

namespace planeview {

namespace {

constexpr char dim[] = "\033[2m";
constexpr char normal[] = "\033[0m";

// The columns a character takes on a terminal, by the C library's Unicode tables (the C.UTF-8 locale,
// whatever the program's own): 2 for wide ones (CJK, most emoji), 0 for combining marks; a character
// the tables do not know takes 1.
int columns_of(char32_t code)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!utf8)
        return 1;
    const locale_t previous = uselocale(utf8);
    const int width = wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
    return width < 0 ? 1 : width;
}

// The longest start of shown, whose UTF-8 is well formed (it has been escaped), that takes at most
// most columns, cut between characters.
std::string first_columns(const std::string& shown, int most)
{
    std::size_t end = 0;
    int used = 0;
    while (end < shown.size()) {
        const text::utf8_char c = text::decode_utf8(std::string_view(shown).substr(end));
        used += c.status == text::utf8_char::ok ? columns_of(c.code) : 1;
        if (used > most)
            break;
        end += c.length;
    }
    return shown.substr(0, end);
}

} // namespace

std::string name_line(std::string_view file_name, int columns, bool styled)
{
    const std::string shown = first_columns(text::escape_controls(file_name), std::max(1, columns - 1));
    return styled ? dim + shown + normal : shown;
}

} // namespace planeview
