#include "machine/video_memory.h"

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

} // namespace planeview
