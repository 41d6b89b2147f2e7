// A photo of any size framed as one of our pictures: cut to the screen's shape (640 x 450, the 640 x 225
// screen with its rows doubled) about its centre, given the 70 columns on the left and 58 on the right
// that the screen never shows (its row's 768 enlarged values show positions 70 to 709), and squeezed
// into 256 samples by 225 rows. The same framing as the README's photo recipe, in integer arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace planeview {

inline constexpr int photo_frame_width = 256;
inline constexpr int photo_frame_height = 225;
inline constexpr int photo_most_side = 1 << 24;

// gray: width x height samples, row by row (0 black, 255 brightest); width and height from 1 to
// photo_most_side, which keeps the sums within 64 bits.
// Returns 256 x 225 samples, row by row: each the average of the photo's area it covers (the cut
// photo scaled to cover 640 x 450 exactly, rational scale, centred), the unshown columns black.
std::vector<std::uint8_t> frame_photo(const std::uint8_t* gray, int width, int height);

} // namespace planeview
