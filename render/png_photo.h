// A PNG photo as one of our pictures: read with libpng a row at a time (gray or colour, any bit depth,
// alpha over black), turned to gray as the README's photo recipe turns it, and framed into 256 x 225
// samples (render/photo_frame.h) as the rows come. An interlaced photo is held whole until its last
// pass, within a budget that every thread's photos share (render/memory_budget.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/byte_input.h"
#include "render/picture_render.h"

namespace planeview {

// Limits on what a photo may be: the file's bytes, and its pixels (an interlaced photo is held whole,
// three bytes a pixel, four with transparency). A phone's or a camera's photo is far below both.
inline constexpr std::size_t png_most_file_bytes = std::size_t{1} << 28;
inline constexpr std::uint64_t png_most_pixels = std::uint64_t{1} << 27;

// Reads the PNG from input and frames it: the 225 rows of 256 samples, or empty with problem saying
// why ("not a PNG file", "image too large: ...", libpng's reason for a damaged file, "out of memory";
// out_of_memory, when given, is set for the last, which may pass when less memory is in use).
std::vector<std::uint8_t> read_png_photo(byte_input& input, std::string& problem, bool* out_of_memory = nullptr);

// The framed photo's rows, from the samples read_png_photo gave.
std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples);

} // namespace planeview
