#include "hosts/terminal/name_line.h"

#include <algorithm>

#include "text/escape_controls.h"

namespace planeview {

namespace {

constexpr char dim[] = "\033[2m";
constexpr char normal[] = "\033[0m";

// The first most characters of text (UTF-8: a character is a byte that is no continuation byte and
// the continuation bytes after it).
std::string first_characters(const std::string& text, int most)
{
    std::size_t end = 0;
    for (int count = 0; end < text.size(); ++end) {
        const bool starts_character = (static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u;
        if (starts_character && count++ == most)
            break;
    }
    return text.substr(0, end);
}

} // namespace

std::string name_line(std::string_view file_name, int columns, bool styled)
{
    const std::string shown = first_characters(text::escape_controls(file_name), std::max(1, columns - 1));
    return styled ? dim + shown + normal : shown;
}

} // namespace planeview
