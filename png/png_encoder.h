// Encodes pictures as PNG files, compressed with libdeflate: levels 0 to 7 in a palette's colours (as
// 8-bit gray, 8-bit RGB, or 4-bit indices into the eight colours), gray or RGB pixels, or indices into
// a palette of up to 256 colours, of any size, with rows written once or twice, behind any of PNG's row
// filters, and the pixels marked square or twice as tall as wide. It knows nothing of files: bytes in,
// bytes out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/frame.h"

struct libdeflate_compressor;

namespace planeview {

// The file's colour type.
enum class png_colour {
    gray,     // type 0: one byte a pixel
    rgb,      // type 2: red, green, blue, a byte each
    // Type 3: 4 bits a pixel, two pixels a byte, an index into a PLTE of the eight level colours. Exact
    // for any eight colours (the gray palette's are no 4-bit grays), and half the bytes of 8-bit gray
    // to compress: the smallest and fastest form of levels (PNG has no 3-bit depth). Without level
    // colours, indices into the description's palette: 4 bits an index up to 16 colours, else 8.
    indexed,
};

// The filter in front of each row: a row's bytes less a prediction from the bytes to its left and
// above, which deflate finds more alike where the picture changes smoothly.
enum class png_filter {
    none,
    sub,      // less the byte a pixel to the left
    up,       // less the byte above
    average,  // less the mean of those two
    paeth,    // less whichever of left, above and above-left is nearest to left + above - above-left
    per_row,  // each row the one of the five whose bytes, as signed differences, add up to the least
};

// What the samples are and the file made of them. Rows go unfiltered unless told: a dithered picture of
// eight levels compresses no better behind a filter. libdeflate's level 1 encodes it fastest and, against
// zlib's level 1, smaller (bench/viewer measures the levels and the libpng encoding it replaced).
struct png_description {
    int width = 0;   // pixels a row, at least 1
    int height = 0;  // rows given, at least 1
    png_colour colour = png_colour::gray;
    // Set: the samples are levels (0 to 7, one byte each) shown in these colours, written as the
    // colours (gray: their red channel, the gray of the gray palette) or, indexed, as they are with the
    // colours as the palette. Null: the samples are the file's gray or RGB pixels themselves.
    const std::array<rgb, 8>* level_colours = nullptr;
    bool rows_doubled = false;  // each row written twice, 2 x height rows: the screen's shape in square pixels
    bool tall_pixels = false;   // a pHYs chunk of 2 across and 1 down: a pixel twice as tall as wide
    int level = 1;              // libdeflate's compression level, 1 to 12
    png_filter filter = png_filter::none;
    // Indexed without level colours: the samples are indices, a byte each, into these 1 to 256 colours.
    std::span<const rgb> palette = {};
};

// Encodes one PNG after another with one compressor and the same working buffers, so that a run of
// pictures allocates its memory (and the system maps it in) once instead of for every picture. One
// encoder a thread: it is not shared.
class png_encoder {
public:
    png_encoder() = default;
    ~png_encoder();
    png_encoder(const png_encoder&) = delete;
    png_encoder& operator=(const png_encoder&) = delete;

    // Replaces out with the PNG of samples (row by row, image.width x image.height of them) as image
    // says. False when memory ran out, the size is not positive, samples is short, or indexed lacks
    // its colours or has an index beyond its palette (out is then unspecified).
    bool encode(std::span<const std::uint8_t> samples, const png_description& image, std::vector<std::uint8_t>& out);

private:
    struct layout;  // what goes into the file besides the rows

    // The rows (row_bytes each, the same row given again where it repeats) as the PNG, each behind
    // filter, whose left neighbour is pixel_bytes back.
    bool encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, std::size_t pixel_bytes,
                     const layout& file, int level, png_filter filter, std::vector<std::uint8_t>& out);
    // The compressor of level, made once and kept while the level stays.
    libdeflate_compressor* compressor(int level);

    libdeflate_compressor* compressor_ = nullptr;
    int compressor_level_ = 0;
    std::vector<std::uint8_t> pixels_;      // levels in their colours, or packed two to a byte
    std::vector<const std::uint8_t*> rows_; // the file's rows
    std::vector<std::uint8_t> raw_;         // each row behind its filter byte
    std::vector<std::uint8_t> trial_;       // per_row: a row behind each filter in turn
    std::vector<std::uint8_t> compressed_;  // the zlib stream, room for the worst case
};

} // namespace planeview
