// One row of 256 gray samples to 640 display levels: linear enlargement to 768 values, then error
// diffusion to 8 levels over expanded positions 70 to 709, each level drawn at once with plot_pixel.
// All arithmetic is signed 16-bit; the wraps are explicit where a value is narrowed.
#pragma once

#include <cstdint>

#include "machine/video_memory.h"
#include "stream/stream_format.h"

namespace planeview {

using stream::row_samples;
inline constexpr int expanded_length = 3 * row_samples;
// Expanded positions first_shown .. first_shown + 639 are the visible window.
inline constexpr int first_shown = 70;

// Narrows to 16 bits, wrapping: the rendering computes in signed 16-bit integers (the conversion is
// modular since C++20).
constexpr std::int16_t wrap16(int value) { return static_cast<std::int16_t>(value); }

struct dither_result {
    std::int16_t level;  // 0 to 7
    std::int16_t error;  // what stays at the position for the right neighbour and the next row
};

// One pixel of the diffusion: value is the expanded sample, left the current row's value at j - 1,
// above and above_left the previous row's at j and j - 1.
constexpr dither_result dither_pixel(std::int16_t value, std::int16_t left, std::int16_t above,
                                     std::int16_t above_left)
{
    const std::int16_t sum = wrap16(5 * left + 2 * above + above_left);
    const std::int16_t e = wrap16(sum / 8);
    const std::int16_t v = wrap16(value + e);
    const std::int16_t q = wrap16(v / 32);
    const std::int16_t level = q < 0 ? std::int16_t{0} : q > 7 ? std::int16_t{7} : q;
    // The error left is measured against the brightness a level shows, about 36 for each of its steps
    // (255 / 7), though the level is chosen in steps of 32; and with q before the limit, so that a
    // value beyond the ends carries its whole excess on.
    return {level, wrap16(v - 36 * q)};
}

// The diffusion's state for one screen: two error rows of 768 values, the current row's and the
// previous row's, whose roles swap after every row. Each screen owns one beside its video memory, so
// that screens render independently (and at once, on separate threads).
class row_renderer {
public:
    row_renderer() = default;
    row_renderer(const row_renderer&) = delete;
    row_renderer& operator=(const row_renderer&) = delete;

    // Start of a picture: clears the previous-row buffer and resets the roles of the two error rows.
    void start_picture();
    // Enlarges the 256 samples of row into all 768 entries of the current error row.
    void expand_row(const std::uint8_t* row);
    // Diffuses the current row into levels and plots them on screen row y.
    void dither_row(video_memory& memory, std::int16_t y);
    // Exchanges the roles of the current and the previous error row.
    void swap_rows();

    // Rows at most rendered at once by render_rows.
    static constexpr int batch_rows = 8;
    // Renders count rows (1 to batch_rows; 256 samples each, one after another) onto screen rows y,
    // y + 1, ...: the same planes, port writes and error rows as expand_row, dither_row and swap_rows
    // for each row in turn. The rows are diffused side by side, each one position behind the row above,
    // so that their chains of dependent arithmetic overlap.
    void render_rows(video_memory& memory, const std::uint8_t* rows, int count, std::int16_t y);

    // The two error rows as they stand.
    const std::int16_t* current_row() const { return cur_; }
    const std::int16_t* previous_row() const { return prev_; }

private:
    // Steps of render_rows: every row's 640 positions, the last row starting batch_rows - 1 steps late,
    // rounded up to whole transposes.
    static constexpr int batch_steps = video_memory::width + batch_rows;

    std::int16_t row_a_[expanded_length] = {};
    std::int16_t row_b_[expanded_length] = {};
    std::int16_t* cur_ = row_a_;
    std::int16_t* prev_ = row_b_;
    // render_rows' scratch: the rows expanded and then diffused, and each step's values, errors and
    // levels across the rows.
    std::int16_t batch_[batch_rows][expanded_length] = {};
    std::int16_t steps_[batch_steps][batch_rows] = {};
    std::int16_t step_levels_[batch_steps][batch_rows] = {};
    std::int16_t row_errors_[batch_rows][batch_steps] = {};
    std::int16_t row_levels_[batch_rows][batch_steps] = {};
};

} // namespace planeview
