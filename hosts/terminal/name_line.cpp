#include "hosts/terminal/name_line.h"

#include <algorithm>

#include "text/escape_controls.h"
#include "text/utf8.h"

namespace planeview {

namespace {

constexpr char dim[] = "\033[2m";
constexpr char normal[] = "\033[0m";

// The first most characters of shown, whose UTF-8 is well formed (it has been escaped).
std::string first_characters(const std::string& shown, int most)
{
    std::size_t end = 0;
    for (int count = 0; end < shown.size() && count < most; ++count)
        end += text::decode_utf8(std::string_view(shown).substr(end)).length;
    return shown.substr(0, end);
}

} // namespace

std::string name_line(std::string_view file_name, int columns, bool styled)
{
    const std::string shown = first_characters(text::escape_controls(file_name), std::max(1, columns - 1));
    return styled ? dim + shown + normal : shown;
}

} // namespace planeview
