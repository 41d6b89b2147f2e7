// Binary graymaps (PGM) at the two ends of a conversion, chosen by the file name: a raw image with a
// header that says its size. Reading takes the header off the front of the input; writing puts a
// placeholder header first and the row count over it at the end, when the count is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace planeview::convert {

struct pgm_input {
    enum class kind {
        picture,      // a header of one of our pictures
        not_graymap,  // no P5 at the start: the bytes read are samples; problem says so
        refused,      // a graymap that is not one of our pictures, or a broken header; problem says why
        read_failed,  // error is the errno
    };
    kind what = kind::read_failed;
    std::size_t read = 0;         // bytes read into the block
    std::size_t header_size = 0;  // of those, the header's, for a picture
    std::uint64_t samples = 0;    // the picture's samples, width x height, for a picture
    std::string problem;
    int error = 0;
};

// Reads from fd into block until its front is known to be a picture's header, or no header, or a
// refused one. The block holds at least pgm::most_header_bytes, the longest header read.
pgm_input read_pgm_header(int fd, std::span<std::uint8_t> block);

// The header written before the samples: its row count 0 until write_row_count replaces it.
std::string pgm_placeholder();

// Writes the header with rows rows over the placeholder at the start of fd. False on an error (errno
// set), also when rows has more digits than the placeholder holds.
bool write_row_count(int fd, std::uint64_t rows);

} // namespace planeview::convert
