// A photo of any size framed into a raw image (256 samples by 225 rows of 8-bit gray), as the screen
// shows a picture: the photo is turned to gray, scaled to cover 640 x 450 (the screen's shape with its
// rows doubled) and cut to it about its centre, given the columns the screen never shows (70 black on
// the left, 58 on the right: the row's 768 enlarged values, of which 70 to 709 are shown) and squeezed
// into 256 x 225, every sample the mean of 3 x 2 values. The program and the web page frame photos
// here (the program's photo input through render/photo_input.h, the page's photos through its core), so
// that both give the same samples.
//
// The one filter is area averaging, in integers, with 16-bit values between the steps:
//   gray    G = Rec. 709 luma of the stored values (0.212656 R + 0.715158 G + 0.072186 B), scaled to
//           0..65535 and rounded; a pixel's alpha darkens it towards black (transparent is black);
//   cover   the scaled size keeps the shape with one side exact: 640 x round(640 H / W) when the photo
//           is taller than 640:450, else round(450 W / H) x 450 (halves up); the cut starts at half of
//           the excess, rounded down; each scaled value is the area-weighted mean of the photo pixels
//           under it, rounded to 16 bits;
//   squeeze each sample is the mean of its 3 x 2 values (black outside the 640 columns), rounded to 16
//           bits, then its top 8 bits.
// This is ImageMagick's -scale (area averaging) in its 16-bit build, step for step, so that the
// README's recipe gives the same samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/video_memory.h"
#include "stream/stream_format.h"

namespace planeview {

// How a photo's pixels are laid out in a row: 8 bits a channel.
enum class photo_layout { gray8, gray_alpha8, rgb8, rgba8 };

constexpr std::size_t photo_pixel_bytes(photo_layout layout)
{
    return layout == photo_layout::gray8 ? 1 : layout == photo_layout::gray_alpha8 ? 2 : layout == photo_layout::rgb8 ? 3 : 4;
}

inline constexpr int photo_frame_width = stream::row_samples;   // 256
inline constexpr int photo_frame_height = video_memory::height;  // 225
inline constexpr std::size_t framed_samples = std::size_t{photo_frame_width} * photo_frame_height;

// Frames a photo fed row by row from the top; any photo of 1 to most_side pixels each way.
class photo_framer {
public:
    // A side longer than this is refused: the arithmetic stays within 64 bits up to it.
    static constexpr std::uint32_t most_side = 65535;

    // True when a width x height photo can be framed.
    static constexpr bool fits(std::uint32_t width, std::uint32_t height)
    {
        return width >= 1 && height >= 1 && width <= most_side && height <= most_side;
    }

    // width and height must fit.
    photo_framer(std::uint32_t width, std::uint32_t height, photo_layout layout);

    // Takes the photo's next row: width pixels in the layout (width x photo_pixel_bytes bytes). Rows
    // beyond the photo's height are ignored.
    void add_row(std::span<const std::uint8_t> pixels);
    std::uint32_t width() const { return width_; }
    std::uint32_t rows_added() const { return next_row_; }
    bool complete() const { return next_row_ == height_; }

    // The framed raw image, 256 samples a row, 225 rows; rows the photo has not reached yet are black.
    const std::array<std::uint8_t, framed_samples>& samples() const { return samples_; }

private:
    // Where one scaled value of the cut lies over the photo along one axis: photo pixels first to
    // last, the first and last only partly (by first_weight and last_weight, in units of 1 / scaled
    // size of a photo pixel; whole pixels weigh scaled size).
    struct span_of_cell {
        std::uint32_t first;
        std::uint32_t last;
        std::uint64_t first_weight;
        std::uint64_t last_weight;
    };

    void add_to_cell_row(std::uint64_t weight);
    void finish_cell_row();

    std::uint32_t width_;
    std::uint32_t height_;
    photo_layout layout_;
    std::uint64_t scaled_width_;
    std::uint64_t scaled_height_;
    std::uint64_t cut_left_;  // first scaled column and row of the 640 x 450 cut
    std::uint64_t cut_top_;
    std::vector<span_of_cell> columns_;     // the 640 columns of the cut over the photo's columns
    std::vector<std::uint16_t> gray_;       // the current photo row in gray, 16 bits
    std::vector<std::uint64_t> row_sums_;   // the current row's weighted sums for the 640 columns
    std::vector<std::uint64_t> cell_sums_;  // the scaled row being gathered, weighted by rows too
    std::uint64_t cell_row_ = 0;            // which scaled row cell_sums_ gathers
    std::array<std::uint32_t, stream::row_samples> pair_sums_{};  // two scaled rows' 3-value sums
    std::uint32_t next_row_ = 0;
    std::array<std::uint8_t, framed_samples> samples_{};
};

// The whole photo at once: height rows of width pixels in the layout, row after row.
std::array<std::uint8_t, framed_samples> frame_photo(std::uint32_t width, std::uint32_t height, photo_layout layout,
                                                     std::span<const std::uint8_t> pixels);

} // namespace planeview
