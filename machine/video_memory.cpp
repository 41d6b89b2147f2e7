#include "machine/video_memory.h"

#include <bit>
#include <cstring>

namespace planeview {

void plot_pixel(video_memory& memory, std::int16_t x, std::int16_t y, std::int16_t level)
{
    memory.out_port(video_memory::control_port, video_memory::open_all_planes);
    if (x < 0 || x > video_memory::width - 1 || y < 0 || y > video_memory::height - 1)
        return;
    const std::uint16_t offset = video_memory::pixel_offset(x, y);
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (int p = 0; p < video_memory::plane_count; ++p) {
        const std::uint8_t old = memory.read(p, offset);
        memory.write(p, offset, (level >> p) & 1 ? old | mask : old & static_cast<std::uint8_t>(~mask));
    }
}

namespace {

// Bit p of each of eight levels, the first pixel in bit 7: the levels' bytes as one word (the first
// in the low byte), bit p of each byte moved to bit 0, then gathered into the top byte by a multiply
// whose partial products never collide.
std::uint8_t plane_bits(std::uint64_t levels, int p)
{
    const std::uint64_t bits = (levels >> p) & 0x0101010101010101U;
    return static_cast<std::uint8_t>((bits * 0x8040201008040201U) >> 56);
}

} // namespace

void plot_row(video_memory& memory, std::int16_t y, const std::uint8_t* levels)
{
    memory.out_port(video_memory::control_port, video_memory::open_all_planes, video_memory::width);
    if (y < 0 || y > video_memory::height - 1)
        return;
    const std::uint16_t offset = video_memory::pixel_offset(0, y);
    for (std::ptrdiff_t b = 0; b < video_memory::width / 8; ++b) {
        std::uint64_t eight = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&eight, levels + 8 * b, sizeof eight);
        } else {
            for (std::ptrdiff_t k = 7; k >= 0; --k)
                eight = eight << 8 | levels[8 * b + k];
        }
        for (int p = 0; p < video_memory::plane_count; ++p)
            memory.write(p, static_cast<std::uint16_t>(offset + b), plane_bits(eight, p));
    }
}

} // namespace planeview
