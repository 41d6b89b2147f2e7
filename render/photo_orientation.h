// A JPEG's Exif orientation (TIFF tag 0x0112, values 1 to 8), and the photo turned upright by it as
// ImageMagick's -auto-orient turns it: 2 mirrored left to right, 3 turned half round, 4 mirrored top to
// bottom, 5 transposed, 6 turned a quarter clockwise, 7 transversed, 8 a quarter anticlockwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace planeview {

// The orientation in an APP1 segment's data (after its length): "Exif", two zero bytes, then a TIFF
// header whose first directory holds the Orientation tag as a SHORT or LONG. 1 (upright) when the data
// is no Exif, is cut short, lacks the tag or gives a value outside 1 to 8. Reads only within data.
int exif_orientation(std::span<const std::uint8_t> data);

struct photo_size {
    std::uint32_t width;
    std::uint32_t height;
};

// The size of a width x height photo once turned: the sides swap for 5 to 8.
photo_size oriented_size(std::uint32_t width, std::uint32_t height, int orientation);

// Row y of the turned photo, from the stored photo whole (width x height pixels of pixel_bytes, row
// after row), into out (the turned width x pixel_bytes).
void oriented_row(std::span<const std::uint8_t> whole, std::uint32_t width, std::uint32_t height, std::size_t pixel_bytes,
                  int orientation, std::uint32_t y, std::span<std::uint8_t> out);

} // namespace planeview
