#include "render/picture_render.h"

#include <memory>
#include <type_traits>

namespace planeview {

void clear_screen(emulated_screen& screen)
{
    // A screen made anew in its place must not fail half way, which would leave it destroyed.
    static_assert(std::is_nothrow_default_constructible_v<emulated_screen>);
    std::destroy_at(&screen);
    std::construct_at(&screen);
}

int render_picture(row_source& source, emulated_screen& screen)
{
    // A batch of rows is read, then rendered at once; a source that ends within a batch has its whole
    // rows drawn all the same.
    std::uint8_t rows[row_renderer::batch_rows][row_samples];
    row_renderer& renderer = screen.renderer;
    renderer.start_picture();
    int drawn = 0;
    bool more = true;
    while (more && drawn < video_memory::height) {
        int count = 0;
        while (count < row_renderer::batch_rows && drawn + count < video_memory::height) {
            if (!source.next_row(rows[count])) {
                more = false;
                break;
            }
            ++count;
        }
        renderer.render_rows(screen.memory, rows[0], count, static_cast<std::int16_t>(drawn));
        drawn += count;
    }
    return drawn;
}

} // namespace planeview
