// Encodes a frame as PNG: 8-bit gray for the gray palette, 8-bit RGB for the Z-100 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"

namespace planeview {

// zlib settings. The defaults, no filter and level 1, encode a dithered photograph fastest of the
// compressing choices and smallest among them at that speed (bench/viewer measures the others).
struct png_settings {
    int filter = 0x08;       // PNG_FILTER_NONE
    int level = 1;           // zlib compression level
    int strategy = 0;        // Z_DEFAULT_STRATEGY
};

// The picture's shape in the file. screen: 640 x 225, as the video memory holds it, with a pHYs chunk
// saying that a pixel is twice as tall as wide (for the viewers that honour it). tall: 640 x 450, every
// row twice, the shape the screen shows, in square pixels.
enum class png_shape { screen, tall };

// Replaces out with the PNG file's bytes; false if libpng reported an error (out is then unspecified).
bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings = {}, png_shape shape = png_shape::screen);

} // namespace planeview
