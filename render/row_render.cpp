#include "render/row_render.h"

namespace planeview {

namespace {

std::int16_t error_row_a[expanded_length];
std::int16_t error_row_b[expanded_length];
std::int16_t* cur = error_row_a;
std::int16_t* prev = error_row_b;

} // namespace

void start_picture()
{
    for (std::int16_t& entry : error_row_b)
        entry = 0;
    cur = error_row_a;
    prev = error_row_b;
}

void expand_row(const std::uint8_t* row)
{
    for (int i = 0; i < row_samples; ++i) {
        const std::int16_t s = row[i];
        // The last sample has no right partner; itself is used (positions 766 and 767 are never read).
        const std::int16_t t = i + 1 < row_samples ? std::int16_t{row[i + 1]} : s;
        const std::int16_t d = wrap16((t - s) / 3);
        const int at = 3 * i;
        cur[at] = s;
        cur[at + 1] = wrap16(s + d);
        cur[at + 2] = wrap16(s + 2 * d);
    }
}

void dither_row(video_memory& memory, std::int16_t y)
{
    for (int j = first_shown; j < first_shown + video_memory::width; ++j) {
        const dither_result r = dither_pixel(cur[j], cur[j - 1], prev[j], prev[j - 1]);
        plot_pixel(memory, wrap16(j - first_shown), y, r.level);
        cur[j] = r.error;
    }
}

void swap_rows()
{
    std::int16_t* const was_current = cur;
    cur = prev;
    prev = was_current;
}

const std::int16_t* current_row() { return cur; }
const std::int16_t* previous_row() { return prev; }

} // namespace planeview
