#include "machine/video_memory.h"

namespace planeview {

int video_memory::shown_level(int x, int y) const
{
    const std::uint16_t offset = pixel_offset(x, y);
    const int bit = 7 - x % 8;
    int level = 0;
    for (int p = 0; p < plane_count; ++p) {
        if (control_ & (show_plane_off << p))
            continue;
        level |= ((planes_[static_cast<std::size_t>(p)][offset] >> bit) & 1) << p;
    }
    return level;
}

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
