// Encodes pictures as PNG files, compressed with libdeflate: levels 0 to 7 in a palette's colours (as
// 8-bit gray, 8-bit RGB, or 4-bit indices into the eight colours) or gray or RGB pixels, of any size,
// with rows written once or twice and the pixels marked square or twice as tall as wide. It knows
// nothing of files: bytes in, bytes out.
#pragma once

#include <array>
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
    // to compress: the smallest and fastest form of levels (PNG has no 3-bit depth).
    indexed,
};

// What the samples are and the file made of them. Rows go unfiltered: a dithered picture of eight
// levels compresses no better behind a filter. libdeflate's level 1 encodes it fastest and, against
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
    // its colours (out is then unspecified).
    bool encode(std::span<const std::uint8_t> samples, const png_description& image, std::vector<std::uint8_t>& out);

private:
    struct layout;  // what goes into the file besides the rows

    // The rows (row_bytes each, the same row given again where it repeats) as the PNG.
    bool encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, const layout& file,
                     int level, std::vector<std::uint8_t>& out);
    // The compressor of level, made once and kept while the level stays.
    libdeflate_compressor* compressor(int level);

    libdeflate_compressor* compressor_ = nullptr;
    int compressor_level_ = 0;
    std::vector<std::uint8_t> pixels_;      // levels in their colours, or packed two to a byte
    std::vector<const std::uint8_t*> rows_; // the file's rows
    std::vector<std::uint8_t> raw_;         // each row behind its filter byte
    std::vector<std::uint8_t> compressed_;  // the zlib stream, room for the worst case
};

} // namespace planeview
