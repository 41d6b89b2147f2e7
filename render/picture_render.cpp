#include "render/picture_render.h"

#include <algorithm>

namespace planeview {

bool raw_bytes_source::next_row(std::span<std::uint8_t, row_samples> row)
{
    if (bytes_.size() < row.size())
        return false;
    std::copy_n(bytes_.begin(), row.size(), row.begin());
    bytes_ = bytes_.subspan(row.size());
    return true;
}

int render_picture(row_source& source, video_memory& memory)
{
    static std::uint8_t row_buffer[row_samples];
    start_picture();
    int row = 0;
    for (; row < video_memory::height; ++row) {
        if (!source.next_row(row_buffer))
            break;
        expand_row(row_buffer);
        dither_row(memory, static_cast<std::int16_t>(row));
        swap_rows();
    }
    return row;
}

} // namespace planeview
