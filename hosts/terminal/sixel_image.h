// DEC sixels: a device control string
//   ESC P 0;1;0 q  "1;1;W;H  #n;2;r;g;b ...  bands ...  ESC \ (the string terminator)
// P2 = 1 leaves pixels that no colour sets as they are (the terminal's background shows: no padding
// is drawn); the raster attributes give square pixels and the size. Each band of six pixel rows is,
// for each colour in it, "#n" and one character (63 + six bits, top row lowest) a column, runs as
// "!count char", "$" back to the band's start, "-" to the next band. Colours are percentages of full
// scale, rounded, so that every level arrives within 1 of its value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "hosts/terminal/level_image.h"
#include "machine/frame.h"

namespace planeview {

std::string sixel_image(const level_image& image, const std::array<rgb, 8>& colours);
// The same for width x height indices into colours (at most 256 of them), row by row.
std::string sixel_indexed(std::span<const std::uint8_t> indices, int width, int height, std::span<const rgb> colours);

// A channel 0 to 255 as the nearest whole percentage.
int sixel_percentage(int channel);

} // namespace planeview
