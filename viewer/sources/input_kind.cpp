/*
 * Decides how a picture file is read. An explicit choice wins outright; the automatic one needs
 * the name's suffix and the first bytes to agree, and falls back to raw. A raw fallback also tells
 * whether the bytes begin like a stream.
 */
#include "input_kind.h"

#include "pgm_header.h"
#include "stream_format.h"

namespace planeview {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// suffix is lower case.
bool ends_with_any_case(std::string_view name, std::string_view suffix)
{
    // Without this check the subtraction below would wrap for a name shorter than the suffix, and
    // substr would throw.
    if (name.size() < suffix.size())
        return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(end[i]) != suffix[i])
            return false;
    return true;
}

bool starts_with(std::span<const std::uint8_t> head, std::uint8_t first, std::uint8_t second)
{
    return head.size() >= 2 && head[0] == first && head[1] == second;
}

} // namespace

input_decision choose_input(input_choice choice, std::string_view name, std::span<const std::uint8_t> head)
{
    switch (choice) {
    case input_choice::raw:
        return {input_kind::raw, false};
    case input_choice::stream:
        return {input_kind::stream, false};
    case input_choice::pgm:
        return {input_kind::pgm, false};
    case input_choice::automatic:
        break;
    }
    if (ends_with_any_case(name, ".vis") && !head.empty() && head[0] == stream::start_marker)
        return {input_kind::stream, false};
    if (ends_with_any_case(name, ".pgm") && pgm::has_magic(head))
        return {input_kind::pgm, false};
    // A stream named PIC.DAT ends here: raw, with the flag set because both markers match.
    return {input_kind::raw, starts_with(head, stream::start_marker, stream::row_marker)};
}

} // namespace planeview
