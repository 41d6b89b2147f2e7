// How a picture file is read: as a raw image, a stream file, a binary graymap or a photo (PNG, JPEG or
// WebP). Under auto only files that plainly are not raw images are read another way: a name ending in
// .vis (any case) whose first byte is the start marker '@' is a stream, a name ending in .pgm (any
// case) that starts with "P5" is a graymap, a file that starts with the signature of a photo format
// read is a photo, everything else raw; the other photo formats (GIF, TIFF, BMP), known by their
// signatures, are refused rather than drawn as noise. Standard
// input has no name: auto reads it as a graymap when it starts with "P5" and white space (or a
// comment), as a stream when it starts with the start and row markers "@A" that begin every stream
// file, and otherwise as a named file without either extension.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace planeview {

enum class input_kind { raw, stream, pgm, png, jpeg, webp };

// The --input choice: auto, or one kind forced for every file.
enum class input_choice { automatic, raw, stream, pgm, png, jpeg, webp };

// The kind is a photo's: png, jpeg or webp.
constexpr bool is_photo(input_kind kind)
{
    return kind == input_kind::png || kind == input_kind::jpeg || kind == input_kind::webp;
}

struct input_decision {
    input_kind kind = input_kind::raw;
    // Read as raw under auto although it starts like a stream ('@' then 'A'): worth a warning.
    bool looks_like_stream = false;
    // Under auto: the name of a photo format that is not read ("GIF", "TIFF", "BMP"), else null. The file
    // is refused, not read as kind.
    const char* refused_format = nullptr;
};

// Bytes of a file's start that the decision looks at (a BMP's header size ends at byte 18).
inline constexpr std::size_t input_head_size = 18;

// head: the file's first input_head_size bytes, fewer when the file is shorter.
input_decision choose_input(input_choice choice, std::string_view name, std::span<const std::uint8_t> head);

// The same for an input without a name, such as standard input.
input_decision choose_unnamed_input(input_choice choice, std::span<const std::uint8_t> head);

// The photo kind (png, jpeg or webp) whose signature head starts with; raw for none. Only whole
// signatures count, several bytes long, so that a raw image (any bytes at all) is taken for a photo
// only by a rare chance, and --input=raw still reads it: the PNG signature; FF D8 FF and a segment's
// marker for JPEG; "RIFF", a length and "WEBP" for WebP.
input_kind photo_signature(std::span<const std::uint8_t> head);

// The photo format that is not read whose signature head starts with: "GIF", "TIFF" or "BMP"; null
// for none. Whole signatures only, as above.
const char* unread_photo_format(std::span<const std::uint8_t> head);

} // namespace planeview
