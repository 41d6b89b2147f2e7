#include "machine/pixels.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLANEVIEW_PIXELS_SSSE3 1
#endif

namespace planeview {

namespace {

// The eight colours in format, each in its first bytes_per_pixel bytes.
std::array<std::array<std::uint8_t, 4>, 8> pixel_table(const std::array<rgb, 8>& palette_table, pixel_format format)
{
    std::array<std::array<std::uint8_t, 4>, 8> table{};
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

#if PLANEVIEW_PIXELS_SSSE3
// One byte a pixel, sixteen at a time: the eight pixels are a table in a register, and each level
// picks its entry with a byte shuffle.
__attribute__((target("ssse3"))) void write_bytes_ssse3(std::span<const std::uint8_t> levels,
                                                        const std::array<std::array<std::uint8_t, 4>, 8>& table,
                                                        std::uint8_t* out)
{
    alignas(16) std::uint8_t entries[16];
    for (std::size_t i = 0; i < sizeof entries; ++i)
        entries[i] = table[i & 7][0];
    const __m128i lookup = _mm_load_si128(reinterpret_cast<const __m128i*>(entries));
    const __m128i low_bits = _mm_set1_epi8(7);
    std::size_t i = 0;
    for (; i + 16 <= levels.size(); i += 16) {
        const __m128i x = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels.data() + i)), low_bits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(lookup, x));
    }
    write_pixels<1>(levels.subspan(i), table, out + i);
}

const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

// One byte a pixel (gray8), through the fastest way the processor has.
void write_bytes(std::span<const std::uint8_t> levels, const std::array<std::array<std::uint8_t, 4>, 8>& table,
                 std::uint8_t* out)
{
#if PLANEVIEW_PIXELS_SSSE3
    if (has_ssse3) {
        write_bytes_ssse3(levels, table, out);
        return;
    }
#endif
    write_pixels<1>(levels, table, out);
}

} // namespace

void levels_to_pixels(std::span<const std::uint8_t> levels, palette colours, pixel_format format,
                      std::uint8_t* out)
{
    levels_to_pixels(levels, palette_colours(colours), format, out);
}

void levels_to_pixels(std::span<const std::uint8_t> levels, const std::array<rgb, 8>& colours, pixel_format format,
                      std::uint8_t* out)
{
    const auto table = pixel_table(colours, format);
    switch (format) {
    case pixel_format::gray8: write_bytes(levels, table, out); break;
    case pixel_format::rgb8: write_pixels<3>(levels, table, out); break;
    case pixel_format::argb8888:
    case pixel_format::rgba8: write_pixels<4>(levels, table, out); break;
    }
}

} // namespace planeview
