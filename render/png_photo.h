// A PNG photo as one of our pictures: decoded whole with libpng (gray or colour, any bit depth, alpha
// over black), turned to gray as the README's photo recipe turns it, and framed into 256 x 225 samples (render/photo_frame.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/byte_input.h"
#include "render/picture_render.h"

namespace planeview {

// Limits that keep a photo's decoding within memory: the file's bytes, and its pixels (three bytes each
// as read, four with transparency). A phone's or a camera's photo is far below both.
inline constexpr std::size_t png_most_file_bytes = std::size_t{1} << 28;
inline constexpr std::uint64_t png_most_pixels = std::uint64_t{1} << 27;

// Reads the whole PNG from input and frames it: the 225 rows of 256 samples, or empty with problem
// saying why ("not a PNG file", "image too large: ...", libpng's reason for a damaged file).
std::vector<std::uint8_t> read_png_photo(byte_input& input, std::string& problem);

// The framed photo's rows, from the samples read_png_photo gave.
std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples);

} // namespace planeview
