#include "render/row_render.h"

#include <algorithm>
#include <cstring>

namespace planeview {
namespace {

// One 16-bit value of each of the batch's rows. Sums, products and shifts left are done unsigned, where
// they wrap as wrap16 does; comparisons and shifts right signed.
using lanes = std::int16_t __attribute__((vector_size(16)));
using ulanes = std::uint16_t __attribute__((vector_size(16)));
static_assert(sizeof(lanes) == row_renderer::batch_rows * sizeof(std::int16_t), "a lane for every row");

lanes load(const std::int16_t* p)
{
    lanes v{};
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(std::int16_t* p, lanes v) { std::memcpy(p, &v, sizeof v); }

using byte_lanes = std::uint8_t __attribute__((vector_size(8)));

// Eight bytes from p, each in a lane of its own.
lanes widen(const std::uint8_t* p)
{
    byte_lanes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, lanes);
}

// The low byte of each lane, into eight bytes at p.
void narrow(lanes v, std::uint8_t* p)
{
    const byte_lanes b = __builtin_convertvector(v, byte_lanes);
    std::memcpy(p, &b, sizeof b);
}

lanes add(lanes a, lanes b) { return reinterpret_cast<lanes>(reinterpret_cast<ulanes>(a) + reinterpret_cast<ulanes>(b)); }
lanes sub(lanes a, lanes b) { return reinterpret_cast<lanes>(reinterpret_cast<ulanes>(a) - reinterpret_cast<ulanes>(b)); }
lanes times(lanes a, std::uint16_t k) { return reinterpret_cast<lanes>(reinterpret_cast<ulanes>(a) * k); }

// Signed division by 2^shift, rounding toward zero as C++ does: a negative value is first raised by
// 2^shift - 1.
template <int shift>
lanes divide(lanes a)
{
    const lanes bias = (a >> 15) & static_cast<std::int16_t>((1 << shift) - 1);
    return add(a, bias) >> shift;
}

// dither_pixel on every lane: the error left, and the level.
struct lane_result {
    lanes error;
    lanes level;
};

lane_result dither_lanes(lanes value, lanes left, lanes above, lanes above_left)
{
    const lanes sum = add(add(times(left, 5), times(above, 2)), above_left);
    const lanes v = add(value, divide<3>(sum));
    const lanes q = divide<5>(v);
    const lanes low = q & ~(q < 0);           // below 0: 0
    const lanes high = low > 7;               // above 7: 7
    const lanes level = (low & ~high) | (high & 7);
    return {sub(v, times(q, 36)), level};
}

// Every lane moved to the next row, the first lane taking first: the row above of every row of the
// batch but the first, one byte shift and an or.
lanes shift_in(lanes v, std::int16_t first)
{
    const lanes none{};
    lanes first_lane{};
    first_lane[0] = first;
    return __builtin_shufflevector(none, v, 0, 8, 9, 10, 11, 12, 13, 14) | first_lane;
}

// Rows become columns: m[k] lane r is m[r] lane k on return.
void transpose(lanes (&m)[8])
{
    lanes t[8];
    for (std::size_t i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        t[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    lanes u[8];
    for (std::size_t i = 0; i < 8; i += 4)
        for (std::size_t h = 0; h < 2; ++h) {
            u[i + 2 * h] = __builtin_shufflevector(t[i + h], t[i + h + 2], 0, 1, 8, 9, 2, 3, 10, 11);
            u[i + 2 * h + 1] = __builtin_shufflevector(t[i + h], t[i + h + 2], 4, 5, 12, 13, 6, 7, 14, 15);
        }
    for (std::size_t i = 0; i < 4; ++i) {
        m[2 * i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[2 * i + 1] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Enlarges the 256 samples of row into the 768 entries of out.
void expand(const std::uint8_t* row, std::int16_t* out)
{
    for (int i = 0; i < row_samples; ++i) {
        const std::int16_t s = row[i];
        // The last sample has no right partner; itself is used (positions 766 and 767 are never read).
        const std::int16_t t = i + 1 < row_samples ? std::int16_t{row[i + 1]} : s;
        const std::int16_t d = wrap16((t - s) / 3);
        const int at = 3 * i;
        out[at] = s;
        out[at + 1] = wrap16(s + d);
        out[at + 2] = wrap16(s + 2 * d);
    }
}

// expand, eight samples at a time. The difference of two samples, -255 to 255, is divided by 3 toward
// zero as its magnitude times 171 over 512 (exact below 256, and the product fits 16 unsigned bits).
void expand_lanes(const std::uint8_t* row, std::int16_t* out)
{
    for (std::ptrdiff_t i = 0; i < row_samples; i += 8) {
        const lanes s = widen(row + i);
        // The right partners; the last sample's is itself.
        const lanes t = i + 8 < row_samples ? widen(row + i + 1) : __builtin_shufflevector(s, s, 1, 2, 3, 4, 5, 6, 7, 7);
        const lanes diff = sub(t, s);
        const lanes negative = diff < 0;
        const lanes magnitude = (diff ^ negative) - negative;
        const lanes part = reinterpret_cast<lanes>(reinterpret_cast<ulanes>(times(magnitude, 171)) >> 9);
        const lanes d = (part ^ negative) - negative;
        const lanes once = add(s, d);
        const lanes twice = add(once, d);
        // Interleaved: s0 once0 twice0 s1 once1 twice1 ..., eight values a store (0 marks a lane that the
        // second shuffle fills).
        const lanes first = __builtin_shufflevector(s, once, 0, 8, 0, 1, 9, 0, 2, 10);
        store(out + 3 * i, __builtin_shufflevector(first, twice, 0, 1, 8, 3, 4, 9, 6, 7));
        const lanes second = __builtin_shufflevector(s, once, 0, 3, 11, 0, 4, 12, 0, 5);
        store(out + 3 * i + 8, __builtin_shufflevector(second, twice, 10, 1, 2, 11, 4, 5, 12, 7));
        const lanes third = __builtin_shufflevector(s, once, 13, 0, 6, 14, 0, 7, 15, 0);
        store(out + 3 * i + 16, __builtin_shufflevector(third, twice, 0, 13, 2, 3, 14, 5, 6, 15));
    }
}

} // namespace

void row_renderer::start_picture()
{
    for (std::int16_t& entry : row_b_)
        entry = 0;
    cur_ = row_a_;
    prev_ = row_b_;
}

void row_renderer::expand_row(const std::uint8_t* row) { expand(row, cur_); }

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

void row_renderer::render_rows(video_memory& memory, const std::uint8_t* rows, int count, std::int16_t y)
{
    count = std::clamp(count, 0, batch_rows);
    if (count == 0)
        return;
    // Rows past count are whatever an earlier batch left: their lanes feed no row above them.
    for (int r = 0; r < count; ++r)
        expand_lanes(rows + static_cast<std::ptrdiff_t>(r) * row_samples, batch_[r]);

    // At step t, row r is at position j = first_shown + t - r. A row that has not started yet keeps
    // its expanded value, which is what the row below reads there as its row above.
    for (int t0 = 0; t0 < batch_steps; t0 += 8) {
        lanes m[8];
        for (int r = 0; r < 8; ++r)
            m[r] = load(&batch_[r][first_shown + t0 - r]);
        transpose(m);
        for (int k = 0; k < 8; ++k)
            store(steps_[t0 + k], m[k]);
    }
    lanes before{};         // each row's value at its position of the step before: its left neighbour
    lanes two_before{};     // and of the step before that
    for (int r = 0; r < 8; ++r) {
        before[r] = batch_[r][first_shown - 1 - r];
        two_before[r] = batch_[r][first_shown - 2 - r];
    }
    const std::int16_t* const above_batch = prev_;
    const auto step = [&](int t, lanes waiting) {
        const lanes value = load(steps_[t]);
        // Row r's row above is row r - 1, one step ahead: its value of the step before, at the same
        // position; row 0's is the row above the batch.
        const lanes above = shift_in(before, above_batch[first_shown + t]);
        const lanes above_left = shift_in(two_before, above_batch[first_shown - 1 + t]);
        const lane_result result = dither_lanes(value, before, above, above_left);
        two_before = before;
        before = (result.error & ~waiting) | (value & waiting);
        store(steps_[t], before);
        store(step_levels_[t], result.level);
    };
    // Rows below row t have not started at step t.
    const lanes row = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int t = 0; t < batch_rows - 1; ++t)
        step(t, row > static_cast<std::int16_t>(t));
    for (int t = batch_rows - 1; t < batch_steps; ++t)
        step(t, lanes{});

    // Back to rows: step t's lane r is row r's position first_shown + t - r.
    for (int t0 = 0; t0 < batch_steps; t0 += 8) {
        lanes errors[8];
        lanes shown[8];
        for (int k = 0; k < 8; ++k) {
            errors[k] = load(steps_[t0 + k]);
            shown[k] = load(step_levels_[t0 + k]);
        }
        transpose(errors);
        transpose(shown);
        for (int r = 0; r < 8; ++r) {
            store(&row_errors_[r][t0], errors[r]);
            store(&row_levels_[r][t0], shown[r]);
        }
    }
    std::uint8_t levels[batch_rows][video_memory::width];
    for (int r = 0; r < count; ++r) {
        std::copy(row_errors_[r] + r, row_errors_[r] + r + video_memory::width, batch_[r] + first_shown);
        for (int x = 0; x < video_memory::width; x += 8)
            narrow(load(&row_levels_[r][x + r]), &levels[r][x]);
    }
    for (int r = 0; r < count; ++r)
        plot_row(memory, wrap16(y + r), levels[r]);

    // The error rows as the rows one at a time leave them: the last row's as the row above, the one
    // before it as the current row (for a single row, the row above the batch stays there).
    for (int r = 0; r < count; ++r) {
        if (r >= count - 2)
            std::copy(batch_[r], batch_[r] + expanded_length, cur_);
        swap_rows();
    }
}

} // namespace planeview
