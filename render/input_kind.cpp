#include "render/input_kind.h"

#include <string_view>

#include "names/file_names.h"
#include "pgm/pgm_header.h"
#include "stream/stream_format.h"

namespace planeview {

namespace {

bool starts_with(std::span<const std::uint8_t> head, std::uint8_t first, std::uint8_t second)
{
    return head.size() >= 2 && head[0] == first && head[1] == second;
}

// head holds text at offset.
bool holds(std::span<const std::uint8_t> head, std::size_t offset, std::string_view text)
{
    if (head.size() < offset + text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (head[offset + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    return true;
}

std::uint32_t little_endian32(std::span<const std::uint8_t> head, std::size_t offset)
{
    return std::uint32_t{head[offset]} | std::uint32_t{head[offset + 1]} << 8 | std::uint32_t{head[offset + 2]} << 16 |
           std::uint32_t{head[offset + 3]} << 24;
}

// FF D8 FF, then the first segment's marker code (APPn, a table or a frame: C0 and above).
bool is_jpeg(std::span<const std::uint8_t> head)
{
    return head.size() >= 4 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && head[3] >= 0xC0 &&
           head[3] != 0xFF;
}

// "BM", the two reserved words zero, and a bitmap header of one of the sizes that exist.
bool is_bmp(std::span<const std::uint8_t> head)
{
    if (head.size() < 18 || !holds(head, 0, "BM") || little_endian32(head, 6) != 0)
        return false;
    const std::uint32_t header = little_endian32(head, 14);
    for (const std::uint32_t size : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (header == size)
            return true;
    return false;
}

// White space (as isspace has it in the C locale) or the start of a comment.
bool goes_on_as_header(std::uint8_t c) { return c == '#' || c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

input_kind photo_signature(std::span<const std::uint8_t> head)
{
    if (holds(head, 0, "\x89PNG\r\n\x1a\n"))
        return input_kind::png;
    if (is_jpeg(head))
        return input_kind::jpeg;
    if (holds(head, 0, "RIFF") && holds(head, 8, "WEBP"))
        return input_kind::webp;
    return input_kind::raw;
}

const char* unread_photo_format(std::span<const std::uint8_t> head)
{
    if (holds(head, 0, "GIF87a") || holds(head, 0, "GIF89a"))
        return "GIF";
    // Little- and big-endian TIFF, and BigTIFF.
    if (holds(head, 0, std::string_view("II*\0", 4)) || holds(head, 0, std::string_view("MM\0*", 4)) ||
        holds(head, 0, std::string_view("II+\0", 4)) || holds(head, 0, std::string_view("MM\0+", 4)))
        return "TIFF";
    if (is_bmp(head))
        return "BMP";
    return nullptr;
}

input_decision choose_input(input_choice choice, std::string_view name, std::span<const std::uint8_t> head)
{
    switch (choice) {
    case input_choice::raw:
        return {input_kind::raw};
    case input_choice::stream:
        return {input_kind::stream};
    case input_choice::pgm:
        return {input_kind::pgm};
    case input_choice::png:
        return {input_kind::png};
    case input_choice::jpeg:
        return {input_kind::jpeg};
    case input_choice::webp:
        return {input_kind::webp};
    case input_choice::automatic:
        break;
    }
    if (has_stream_name(name) && !head.empty() && head[0] == stream::start_marker)
        return {input_kind::stream};
    if (has_pgm_name(name) && pgm::has_magic(head))
        return {input_kind::pgm};
    if (const input_kind photo = photo_signature(head); photo != input_kind::raw)
        return {photo};
    if (const char* format = unread_photo_format(head))
        return {input_kind::raw, false, format};
    return {input_kind::raw, starts_with(head, stream::start_marker, stream::row_marker)};
}

input_decision choose_unnamed_input(input_choice choice, std::span<const std::uint8_t> head)
{
    if (choice == input_choice::automatic) {
        // "P5" alone could be two samples of a raw image; a header goes on with white space or a comment.
        if (pgm::has_magic(head) && head.size() >= 3 && goes_on_as_header(head[2]))
            return {input_kind::pgm};
        if (starts_with(head, stream::start_marker, stream::row_marker))
            return {input_kind::stream};
    }
    input_decision decision = choose_input(choice, "", head);
    decision.looks_like_stream = false;  // it would have been read as one
    return decision;
}

} // namespace planeview
