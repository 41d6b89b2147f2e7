// The same picture as a palette file: the distinct colours of gray or RGB pixels, where there are few
// enough, and each pixel's index into them. Exact: every pixel keeps its colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/frame.h"
#include "machine/pixels.h"

namespace planeview {

struct palette_pixels {
    std::vector<rgb> colours;           // in increasing order of red, green, blue (a gray's, of gray)
    std::vector<std::uint8_t> indices;  // a byte a pixel, into colours
};

// Fills out from pixels (gray8 or rgb8, whole pixels) when they hold at most most colours (1 to 256);
// false when they hold more (out is then unspecified).
bool find_palette(std::span<const std::uint8_t> pixels, pixel_format format, std::size_t most, palette_pixels& out);

} // namespace planeview
