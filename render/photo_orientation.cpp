/*
 * Reads from a photo's Exif data how it must be turned, and builds the rows of the turned photo.
 * exif_orientation searches the first TIFF directory and falls back to 1, not turned, when the
 * data is cut short or does not make sense. Its result goes to oriented_size for the turned width
 * and height, and to oriented_row, which picks one output row's pixels out of the whole stored
 * photo. No state is kept between calls, so rows may be asked for in any order.
 */
#include "render/photo_orientation.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <string_view>

namespace planeview {

namespace {

constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t short_type = 3;
constexpr std::uint16_t long_type = 4;
constexpr std::size_t entry_bytes = 12;

// The TIFF data after "Exif\0\0", read in its byte order; every read outside it gives 0.
class tiff_reader {
public:
    tiff_reader(std::span<const std::uint8_t> data, bool big_endian) : data_(data), big_endian_(big_endian) {}

    // Compares with what is left after at, since at + bytes could overflow. In 20 bytes, 2 bytes
    // at 18 are held, but 2 at 19 are not.
    bool holds(std::uint64_t at, std::uint64_t bytes) const { return at <= data_.size() && bytes <= data_.size() - at; }
    std::uint32_t number(std::uint64_t at, std::size_t bytes) const
    {
        if (!holds(at, bytes))
            return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // Takes the most significant byte first in either order: 01 12 after "MM" and 12 01
            // after "II" both give 0x0112.
            const std::uint8_t byte = data_[at + (big_endian_ ? i : bytes - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_endian_;
};

bool starts_with(std::span<const std::uint8_t> data, std::string_view text)
{
    return data.size() >= text.size() && std::equal(text.begin(), text.end(), data.begin(),
                                                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

} // namespace

int exif_orientation(std::span<const std::uint8_t> data)
{
    // The length is given because the text contains zero bytes; without it the mark would end
    // after "Exif" and the TIFF data would start two bytes early.
    constexpr std::string_view exif_mark("Exif\0\0", 6);
    if (!starts_with(data, exif_mark))
        return 1;
    // Offsets inside the TIFF data count from here, not from the start of the Exif mark.
    const std::span<const std::uint8_t> tiff = data.subspan(exif_mark.size());
    const bool big_endian = starts_with(tiff, "MM");
    if (!big_endian && !starts_with(tiff, "II"))
        return 1;
    const tiff_reader read(tiff, big_endian);
    if (read.number(2, 2) != 42)
        return 1;
    const std::uint32_t directory = read.number(4, 4);
    const std::uint32_t entries = read.number(directory, 2);
    if (!read.holds(directory, 2))
        return 1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Computed in 64 bits so that a huge directory offset cannot wrap back into the data. A
        // directory at 8 has its entries at 10, 22, 34 and so on.
        const std::uint64_t entry = std::uint64_t{directory} + 2 + std::uint64_t{i} * entry_bytes;
        if (!read.holds(entry, entry_bytes))
            return 1;
        if (read.number(entry, 2) != orientation_tag)
            continue;
        const std::uint32_t type = read.number(entry + 2, 2);
        if (read.number(entry + 4, 4) < 1 || (type != short_type && type != long_type))
            return 1;
        // A short fills only the first two of the field's four bytes. Read as four in big-endian
        // data, 6 would come out as 0x00060000 and be rejected.
        const std::uint32_t value = read.number(entry + 8, type == short_type ? 2 : 4);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

photo_size oriented_size(std::uint32_t width, std::uint32_t height, int orientation)
{
    // Orientations 5 to 8 swap the axes: 4000 x 3000 with orientation 6 becomes 3000 x 4000.
    return orientation >= 5 ? photo_size{height, width} : photo_size{width, height};
}

void oriented_row(std::span<const std::uint8_t> whole, std::uint32_t width, std::uint32_t height, std::size_t pixel_bytes,
                  int orientation, std::uint32_t y, std::span<std::uint8_t> out)
{
    const photo_size turned = oriented_size(width, height, orientation);
    // The copy below checks no bounds, so callers must meet these conditions in builds without
    // assertions too.
    assert(y < turned.height && out.size() >= std::size_t{turned.width} * pixel_bytes &&
           whole.size() >= std::size_t{width} * height * pixel_bytes);
    // Where the turned photo's pixel (x, y) lies in the stored one, as (column, row).
    const auto stored = [&](std::uint32_t x) -> std::pair<std::uint32_t, std::uint32_t> {
        // For orientation 6 and a stored photo 3 wide and 2 high, the turned one is 2 x 3: its top
        // row comes from column 0, first row 1, then row 0, which is a quarter turn clockwise.
        switch (orientation) {
        case 2:
            return {width - 1 - x, y};
        case 3:
            return {width - 1 - x, height - 1 - y};
        case 4:
            return {x, height - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, height - 1 - x};
        case 7:
            return {width - 1 - y, height - 1 - x};
        case 8:
            return {width - 1 - y, x};
        default:
            return {x, y};
        }
    };
    for (std::uint32_t x = 0; x < turned.width; ++x) {
        const auto [column, row] = stored(x);
        // Widened before multiplying, as a large photo's byte offset may not fit in 32 bits.
        // Column 1 of row 2, at width 4 and 3 bytes a pixel, starts at byte 27.
        const std::size_t from = (std::size_t{row} * width + column) * pixel_bytes;
        std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>(from), pixel_bytes,
                    out.begin() + static_cast<std::ptrdiff_t>(std::size_t{x} * pixel_bytes));
    }
}

} // namespace planeview
