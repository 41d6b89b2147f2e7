// A photo as one of our pictures: a PNG, JPEG or WebP read by its format's module a row at a time
// (gray or colour, alpha over black, a JPEG turned upright by its Exif orientation), turned to gray as
// the README's photo recipe turns it, and framed into 256 x 225 samples (render/photo_frame.h) as the
// rows come. A photo that must be held whole is held within a budget that every thread's photos share
// (render/memory_budget.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/byte_input.h"
#include "render/photo_decoder.h"
#include "render/picture_render.h"

namespace planeview {

// Reads the photo in format from input and frames it: the 225 rows of 256 samples, or empty with
// problem saying why ("not a PNG file", "image too large: ...", the library's reason for a damaged
// file, "out of memory"; out_of_memory, when given, is set for the last, which may pass when less
// memory is in use).
std::vector<std::uint8_t> read_photo(photo_format format, byte_input& input, std::string& problem,
                                     bool* out_of_memory = nullptr);

// The photo of kind (is_photo) from input, whose first bytes head are (looked at, still to be read):
// refused with "cannot be read as JPEG: Not a JPEG file" (for a JPEG) before any read when head does
// not start with the kind's signature, so that a forced kind over a device or a large raw image stops
// at once; else read_photo's samples, or its problem after "cannot be read as JPEG: ".
std::vector<std::uint8_t> read_photo_file(input_kind kind, std::span<const std::uint8_t> head, byte_input& input,
                                          std::string& problem, bool* out_of_memory = nullptr);

// The framed photo's rows, from the samples read_photo gave.
std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples);

} // namespace planeview
