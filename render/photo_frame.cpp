/*
 * Scales a photo to cover 640 x 450 by area averaging in integers, then averages 3 x 2 values into
 * each sample. The constructor works out once which photo columns lie under each column of the
 * cut. add_row turns a row to gray, sums it by column and shares the sums among the scaled rows it
 * touches; finish_cell_row divides when a scaled row is whole and writes samples on every second
 * one. Rows must come in order from the top, since a single scaled row is gathered at a time.
 */
#include "render/photo_frame.h"

#include <algorithm>
#include <cassert>

#include "render/row_render.h"

namespace planeview {

namespace {

constexpr std::uint64_t cut_width = video_memory::width;                        // 640
constexpr std::uint64_t cut_height = static_cast<std::uint64_t>(video_memory::height) * 2;  // 450
constexpr std::uint64_t full_16 = 65535;

// Rec. 709 luma weights in millionths; they add up to one million.
constexpr std::uint64_t red_weight = 212656;
constexpr std::uint64_t green_weight = 715158;
constexpr std::uint64_t blue_weight = 72186;
static_assert(red_weight + green_weight + blue_weight == 1000000);

// An 8-bit value at 16 bits: 255 becomes 65535.
constexpr std::uint64_t to_16(std::uint8_t value) { return 257 * std::uint64_t{value}; }

constexpr std::uint16_t luma_16(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Scaling by 257 before the one division means a single rounding, and white still comes out as
    // exactly 65535. The sum outgrows 32 bits, hence the 64-bit weights.
    return static_cast<std::uint16_t>((257 * (red_weight * r + green_weight * g + blue_weight * b) + 500000) / 1000000);
}

// Transparent parts are black: the value weighed by its alpha, rounded.
constexpr std::uint16_t over_black(std::uint64_t value, std::uint8_t alpha)
{
    return static_cast<std::uint16_t>((value * alpha + 127) / 255);
}

// a / b rounded, halves up.
constexpr std::uint64_t rounded_quotient(std::uint64_t a, std::uint64_t b) { return (2 * a + b) / (2 * b); }

} // namespace

photo_framer::photo_framer(std::uint32_t width, std::uint32_t height, photo_layout layout)
    : width_(width), height_(height), layout_(layout)
{
    assert(fits(width, height));
    // Cover 640 x 450 with one side exact; the other is rounded, halves up.
    if (cut_width * height >= cut_height * width) {
        scaled_width_ = cut_width;
        scaled_height_ = rounded_quotient(cut_width * height, width);
    } else {
        scaled_width_ = rounded_quotient(cut_height * width, height);
        scaled_height_ = cut_height;
    }
    cut_left_ = (scaled_width_ - cut_width) / 2;
    cut_top_ = (scaled_height_ - cut_height) / 2;

    // In units where a photo column is scaled_width_ long and a scaled column width_ long.
    columns_.resize(cut_width);
    // The weights of a cell add up to width_. For that 1000 x 500 photo, column 0 spans 130000 to
    // 131000 in units of 900 a photo column: half of it lies on column 144 and half on 145, so
    // both weights are 500. When enlarging, a cell may lie inside one photo column; last_weight is
    // then 0 so that the column is not counted twice.
    for (std::uint64_t x = 0; x < cut_width; ++x) {
        const std::uint64_t from = (cut_left_ + x) * width_;
        const std::uint64_t to = from + width_;
        span_of_cell& cell = columns_[x];
        cell.first = static_cast<std::uint32_t>(from / scaled_width_);
        cell.last = static_cast<std::uint32_t>((to - 1) / scaled_width_);
        cell.first_weight = std::min<std::uint64_t>((cell.first + 1) * scaled_width_, to) - from;
        cell.last_weight = cell.first == cell.last ? 0 : to - cell.last * scaled_width_;
    }
    gray_.resize(width_);
    row_sums_.resize(cut_width);
    cell_sums_.assign(cut_width, 0);
    // Scaled rows above the cut are never gathered, so the count starts at the first one inside
    // it.
    cell_row_ = cut_top_;
}

void photo_framer::add_row(std::span<const std::uint8_t> pixels)
{
    if (next_row_ >= height_)
        return;
    assert(pixels.size() >= width_ * photo_pixel_bytes(layout_));
    const std::uint64_t row = next_row_++;
    // The scaled rows under this photo row, in units where a photo row is scaled_height_ long and a
    // scaled row height_ long.
    const std::uint64_t from = row * scaled_height_;
    const std::uint64_t to = from + scaled_height_;
    // to is exclusive, hence the - 1: a photo row that ends exactly on a scaled row's edge does
    // not touch the next one.
    const std::uint64_t first = std::max(from / height_, cut_top_);
    const std::uint64_t last = std::min((to - 1) / height_, cut_top_ + cut_height - 1);
    if (first > last)
        return;  // above or below the cut

    // Only the photo columns under the cut are turned to gray; the sums below read no others.
    const std::uint32_t used_from = columns_.front().first;
    const std::uint32_t used_to = columns_.back().last;
    for (std::uint32_t i = used_from; i <= used_to; ++i) {
        const std::uint8_t* p = pixels.data() + std::size_t{i} * photo_pixel_bytes(layout_);
        switch (layout_) {
        case photo_layout::gray8:
            gray_[i] = static_cast<std::uint16_t>(to_16(p[0]));
            break;
        case photo_layout::gray_alpha8:
            gray_[i] = over_black(to_16(p[0]), p[1]);
            break;
        case photo_layout::rgb8:
            gray_[i] = luma_16(p[0], p[1], p[2]);
            break;
        case photo_layout::rgba8:
            gray_[i] = over_black(luma_16(p[0], p[1], p[2]), p[3]);
            break;
        }
    }
    for (std::size_t x = 0; x < cut_width; ++x) {
        const span_of_cell& cell = columns_[x];
        std::uint64_t sum = cell.first_weight * gray_[cell.first];
        if (cell.last != cell.first) {
            std::uint64_t inside = 0;
            for (std::uint32_t i = cell.first + 1; i < cell.last; ++i)
                inside += gray_[i];
            // Columns wholly inside the cell share one weight, so they are added up first and
            // multiplied once.
            sum += scaled_width_ * inside + cell.last_weight * gray_[cell.last];
        }
        row_sums_[x] = sum;
    }
    for (std::uint64_t y = first; y <= last; ++y) {
        const std::uint64_t cell_from = y * height_;
        const std::uint64_t cell_to = cell_from + height_;
        // The weight is the overlap of the photo row with the scaled row. With 500 photo rows
        // scaled to 450, row 0 gives 450 to scaled row 0; row 1 gives it the other 50, which
        // completes it, and 400 to scaled row 1.
        add_to_cell_row(std::min(to, cell_to) - std::max(from, cell_from));
        if (cell_to <= to)
            finish_cell_row();
    }
}

void photo_framer::add_to_cell_row(std::uint64_t weight)
{
    for (std::size_t x = 0; x < cut_width; ++x)
        cell_sums_[x] += weight * row_sums_[x];
}

void photo_framer::finish_cell_row()
{
    // The scaled row's values at 16 bits, placed at enlarged positions 70 to 709 of the 768, and
    // summed three by three into the sample columns.
    const std::uint64_t area = std::uint64_t{width_} * height_;
    for (std::size_t x = 0; x < cut_width; ++x) {
        const std::uint64_t value = rounded_quotient(cell_sums_[x], area);
        // Cut columns 0 and 1 land at 70 and 71, in sample column 23. Position 69 adds nothing,
        // yet the later division is still by 6, which darkens the edge as black would.
        pair_sums_[(x + first_shown) / 3] += static_cast<std::uint32_t>(value);
        cell_sums_[x] = 0;
    }
    const std::uint64_t y = cell_row_ - cut_top_;
    ++cell_row_;
    // An even row only leaves its sums for the odd row after it; the cut's 450 rows make whole
    // pairs.
    if (y % 2 == 0)
        return;
    std::uint8_t* const out = samples_.data() + (y / 2) * stream::row_samples;
    for (std::size_t c = 0; c < pair_sums_.size(); ++c) {
        const std::uint64_t mean = (pair_sums_[c] + 3) / 6;
        // Dividing by 257 undoes to_16 and rounds down: 25700 gives 100, 25699 gives 99.
        out[c] = static_cast<std::uint8_t>(std::min(mean, full_16) / 257);
        pair_sums_[c] = 0;
    }
}

std::array<std::uint8_t, framed_samples> frame_photo(std::uint32_t width, std::uint32_t height, photo_layout layout,
                                                     std::span<const std::uint8_t> pixels)
{
    photo_framer framer(width, height, layout);
    const std::size_t row_bytes = std::size_t{width} * photo_pixel_bytes(layout);
    // Stops at the first row that pixels does not hold whole; scaled rows not finished by then
    // leave their samples black.
    for (std::uint32_t y = 0; y < height && (y + 1) * row_bytes <= pixels.size(); ++y)
        framer.add_row(pixels.subspan(y * row_bytes, row_bytes));
    return framer.samples();
}

} // namespace planeview
