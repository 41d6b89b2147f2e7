#include "render/input_kind.h"

#include "names/file_names.h"
#include "pgm/pgm_header.h"
#include "stream/stream_format.h"

namespace planeview {

namespace {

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
    if (has_stream_name(name) && !head.empty() && head[0] == stream::start_marker)
        return {input_kind::stream, false};
    if (has_pgm_name(name) && pgm::has_magic(head))
        return {input_kind::pgm, false};
    return {input_kind::raw, starts_with(head, stream::start_marker, stream::row_marker)};
}

} // namespace planeview
