// How a picture file is read: as a raw image, a stream file or a binary graymap. Under auto only files
// that plainly are not raw images are read another way: a name ending in .vis (any case) whose first
// byte is the start marker '@' is a stream, a name ending in .pgm (any case) that starts with "P5" is a
// graymap, everything else raw.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace planeview {

enum class input_kind { raw, stream, pgm };

// The --input choice: auto, or one kind forced for every file.
enum class input_choice { automatic, raw, stream, pgm };

struct input_decision {
    input_kind kind = input_kind::raw;
    // Read as raw under auto although it starts like a stream ('@' then 'A'): worth a warning.
    bool looks_like_stream = false;
};

// Bytes of a file's start that the decision looks at.
inline constexpr std::size_t input_head_size = 2;

// head: the file's first input_head_size bytes, fewer when the file is shorter.
input_decision choose_input(input_choice choice, std::string_view name, std::span<const std::uint8_t> head);

} // namespace planeview
