/*
 * Shrinks a frame of palette levels to a cell by averaging colours, not levels. For each block the
 * palette's channels are summed, divided with rounding, and handed to put_pixel, which packs them
 * in the asked format. Nothing is kept between calls, and the output is written once, in row order
 * without gaps.
 */
#include "sheet/sheet_cell.h"

#include <array>
#include <cstring>

namespace planeview {

namespace {

// The channels must already be within 0 to 255, as a mean of bytes is. gray8 stores r alone, so g
// and b do not affect it.
void put_pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, pixel_format format, std::uint8_t* out)
{
    switch (format) {
    case pixel_format::gray8:
        out[0] = static_cast<std::uint8_t>(r);
        return;
    case pixel_format::rgb8:
    case pixel_format::rgba8:
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        if (format == pixel_format::rgba8)
            out[3] = 255;
        return;
    case pixel_format::argb8888:
        break;
    }
    // The word is in the machine's own byte order, with alpha full. It goes out through memcpy
    // because out need not be aligned for a 32-bit write.
    const std::uint32_t word = 0xff000000u | r << 16 | g << 8 | b;
    std::memcpy(out, &word, sizeof word);
}

} // namespace

void draw_cell(std::span<const std::uint8_t> levels, palette colours, pixel_format format, std::uint8_t* out)
{
    const std::array<rgb, 8>& table = palette_colours(colours);
    const std::size_t step = bytes_per_pixel(format);
    for (int cy = 0; cy < cell_height; ++cy) {
        const int top = cy * cell_block_height;
        // The last row of blocks would reach past the frame: at cy 112 top is 224, and only one
        // row is left. n is then 4 instead of 8, which keeps the mean right.
        const int rows = top + cell_block_height <= frame::height ? cell_block_height : frame::height - top;
        const std::uint32_t n = static_cast<std::uint32_t>(rows * cell_block_width);
        for (int cx = 0; cx < cell_width; ++cx) {
            std::uint32_t r = 0;
            std::uint32_t g = 0;
            std::uint32_t b = 0;
            for (int y = top; y < top + rows; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * frame::width;
                for (int x = cx * cell_block_width; x < (cx + 1) * cell_block_width; ++x) {
                    // The mask keeps the index within the table's 8 entries whatever the level
                    // byte holds.
                    const rgb& colour = table[levels[row + static_cast<std::size_t>(x)] & 7u];
                    r += colour.r;
                    g += colour.g;
                    b += colour.b;
                }
            }
            // Rounds in integers: a sum of 12 over 8 pixels gives (24 + 8) / 16 = 2, and a sum of
            // 11 gives 30 / 16 = 1.
            put_pixel((2 * r + n) / (2 * n), (2 * g + n) / (2 * n), (2 * b + n) / (2 * n), format,
                      out + step * (static_cast<std::size_t>(cy) * cell_width + static_cast<std::size_t>(cx)));
        }
    }
}

} // namespace planeview
