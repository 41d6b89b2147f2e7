// The header of a binary netpbm graymap (PGM, "P5"): the magic, width, height and maxval in decimal,
// separated by whitespace and '#' comments that run to the end of their line, then exactly one
// whitespace byte before the samples. Our pictures are 256 samples wide with maxval 255, one byte a
// sample; no files here, only bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "stream/stream_format.h"

namespace planeview::pgm {

constexpr std::uint32_t picture_width = stream::row_samples;  // samples in a row of a raw image
constexpr std::uint32_t picture_maxval = 255; // one byte a sample
// The longest header any program reads: real ones are a few dozen bytes, and a longer one is refused
// by every reader alike.
constexpr std::size_t most_header_bytes = 4096;

struct header {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t maxval = 0;
    std::size_t size = 0;  // bytes of header before the first sample
};

enum class parse_status {
    complete,    // fields and size are valid
    incomplete,  // the bytes end inside the header: more are needed (or the file is cut short)
    bad,         // not a binary graymap header, or one longer than most_header_bytes; problem says why
};

struct parse_result {
    parse_status status = parse_status::bad;
    header fields;
    std::string problem;  // for bad: a short reason, e.g. "width is not a number"
};

// True when the bytes begin with the binary graymap's magic "P5".
bool has_magic(std::span<const std::uint8_t> bytes);

// Parses the header at the start of bytes. It looks at no more than the first most_header_bytes: a
// header that has not ended there is bad. More bytes never change a result that is not incomplete.
parse_result parse_header(std::span<const std::uint8_t> bytes);

// What keeps a complete header from being one of our pictures (width 256, maxval 255), or empty.
std::string picture_problem(const header& fields);

// A header for a picture of rows rows of 256 samples, its height right-padded with spaces to a fixed
// width so that the header can be rewritten in place once the row count is known. Every header it
// makes has fixed_header_size bytes.
constexpr std::size_t height_digits = 10;  // rows up to 9,999,999,999
constexpr std::size_t fixed_header_size = 3 + 4 + height_digits + 1 + 4;  // "P5\n" "256 " ROWS "\n" "255\n"
std::string format_header(std::uint64_t rows);

} // namespace planeview::pgm
