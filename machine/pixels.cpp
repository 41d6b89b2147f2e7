#include "machine/pixels.h"

#include <array>
#include <cstring>

namespace planeview {

namespace {

// The eight pixels of the palette in format, each in its first bytes_per_pixel bytes.
std::array<std::array<std::uint8_t, 4>, 8> pixel_table(palette colours, pixel_format format)
{
    std::array<std::array<std::uint8_t, 4>, 8> table{};
    const std::array<rgb, 8>& palette_table = palette_colours(colours);
    for (std::size_t level = 0; level < table.size(); ++level) {
        const rgb c = palette_table[level];
        switch (format) {
        case pixel_format::gray8: table[level] = {c.r}; break;
        case pixel_format::rgb8: table[level] = {c.r, c.g, c.b}; break;
        case pixel_format::rgba8: table[level] = {c.r, c.g, c.b, 255}; break;
        case pixel_format::argb8888: {
            const std::uint32_t word = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
            std::memcpy(table[level].data(), &word, sizeof word);
            break;
        }
        }
    }
    return table;
}

// The pixel size fixed at compile time, so that each copy is a plain store.
template <std::size_t size>
void write_pixels(std::span<const std::uint8_t> levels, const std::array<std::array<std::uint8_t, 4>, 8>& table,
                  std::uint8_t* out)
{
    for (const std::uint8_t level : levels) {
        std::memcpy(out, table[level & 7].data(), size);
        out += size;
    }
}

} // namespace

void levels_to_pixels(std::span<const std::uint8_t> levels, palette colours, pixel_format format,
                      std::uint8_t* out)
{
    const auto table = pixel_table(colours, format);
    switch (format) {
    case pixel_format::gray8: write_pixels<1>(levels, table, out); break;
    case pixel_format::rgb8: write_pixels<3>(levels, table, out); break;
    case pixel_format::argb8888:
    case pixel_format::rgba8: write_pixels<4>(levels, table, out); break;
    }
}

} // namespace planeview
