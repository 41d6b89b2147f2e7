// Encodes pictures as PNG, compressed with libdeflate: a frame of levels as 8-bit gray for the gray palette or 8-bit RGB
// for the Z-100 colours (the snapshots); gray or RGB pixels of any size (the thumbnails); levels of any
// size with the eight colours as the palette (the terminal protocols that take image files).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/frame.h"
#include "machine/pixels.h"

struct libdeflate_compressor;

namespace planeview {

// The compression. Rows go unfiltered: a dithered picture of eight levels compresses no better behind
// a filter. libdeflate's level 1 encodes it fastest and, against zlib's level 1, smaller
// (bench/viewer measures the levels and the libpng encoding it replaced).
struct png_settings {
    int level = 1;  // libdeflate compression level, 1 to 12
};

// The picture's shape in the file. screen: 640 x 225, as the video memory holds it, with a pHYs chunk
// saying that a pixel is twice as tall as wide (for the viewers that honour it). tall: 640 x 450, every
// row twice, the shape the screen shows, in square pixels.
enum class png_shape { screen, tall };

// Encodes one PNG after another with one compressor and the same working buffers, so that a run of
// pictures allocates its memory (and the system maps it in) once instead of for every picture. The
// bytes are those of the functions below. One encoder a thread: it is not shared.
class png_encoder {
public:
    png_encoder() = default;
    ~png_encoder();
    png_encoder(const png_encoder&) = delete;
    png_encoder& operator=(const png_encoder&) = delete;

    // As encode_png, encode_pixels_png and encode_indexed_png below.
    bool encode(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings = {}, png_shape shape = png_shape::screen);
    bool encode_pixels(std::span<const std::uint8_t> pixels, int width, int height, pixel_format format,
                       std::vector<std::uint8_t>& out);
    bool encode_indexed(std::span<const std::uint8_t> levels, int width, int height,
                        const std::array<rgb, 8>& colours, std::vector<std::uint8_t>& out);

private:
    struct layout;  // what goes into the file besides the rows

    // The rows (width x channels bytes each, the same row given again where it repeats) as the PNG.
    bool encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, const layout& file,
                     int level, std::vector<std::uint8_t>& out);
    // The compressor of level, made once and kept while the level stays.
    libdeflate_compressor* compressor(int level);

    libdeflate_compressor* compressor_ = nullptr;
    int compressor_level_ = 0;
    std::vector<std::uint8_t> pixels_;      // a frame's levels in the palette's colours
    std::vector<const std::uint8_t*> rows_; // the file's rows
    std::vector<std::uint8_t> raw_;         // each row behind its filter byte
    std::vector<std::uint8_t> compressed_;  // the zlib stream, room for the worst case
};

// Replaces out with the PNG file's bytes; false when memory ran out (out is then unspecified).
bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings = {}, png_shape shape = png_shape::screen);

// Replaces out with the PNG of width x height pixels of format gray8 (8-bit gray) or rgb8 (8-bit RGB),
// row by row (the thumbnails). False when memory ran out, format is neither, or pixels is short.
bool encode_pixels_png(std::span<const std::uint8_t> pixels, int width, int height, pixel_format format,
                       std::vector<std::uint8_t>& out);

// Replaces out with a palette PNG (colour type 3, one byte an index) of width x height levels, row by
// row, with colours as the palette: small and exact. False if libpng reported an error.
bool encode_indexed_png(std::span<const std::uint8_t> levels, int width, int height,
                        const std::array<rgb, 8>& colours, std::vector<std::uint8_t>& out);

} // namespace planeview
