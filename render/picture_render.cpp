#include "render/picture_render.h"

namespace planeview {

int render_picture(row_source& source, emulated_screen& screen)
{
    std::uint8_t row_buffer[row_samples];
    row_renderer& renderer = screen.renderer;
    renderer.start_picture();
    int row = 0;
    for (; row < video_memory::height; ++row) {
        if (!source.next_row(row_buffer))
            break;
        renderer.expand_row(row_buffer);
        renderer.dither_row(screen.memory, static_cast<std::int16_t>(row));
        renderer.swap_rows();
    }
    return row;
}

} // namespace planeview
