#include "render/row_render.h"

namespace planeview {

void row_renderer::start_picture()
{
    for (std::int16_t& entry : row_b_)
        entry = 0;
    cur_ = row_a_;
    prev_ = row_b_;
}

void row_renderer::expand_row(const std::uint8_t* row)
{
    for (int i = 0; i < row_samples; ++i) {
        const std::int16_t s = row[i];
        // The last sample has no right partner; itself is used (positions 766 and 767 are never read).
        const std::int16_t t = i + 1 < row_samples ? std::int16_t{row[i + 1]} : s;
        const std::int16_t d = wrap16((t - s) / 3);
        const int at = 3 * i;
        cur_[at] = s;
        cur_[at + 1] = wrap16(s + d);
        cur_[at + 2] = wrap16(s + 2 * d);
    }
}

void row_renderer::dither_row(video_memory& memory, std::int16_t y)
{
    for (int j = first_shown; j < first_shown + video_memory::width; ++j) {
        const dither_result r = dither_pixel(cur_[j], cur_[j - 1], prev_[j], prev_[j - 1]);
        plot_pixel(memory, wrap16(j - first_shown), y, r.level);
        cur_[j] = r.error;
    }
}

void row_renderer::swap_rows()
{
    std::int16_t* const was_current = cur_;
    cur_ = prev_;
    prev_ = was_current;
}

} // namespace planeview
