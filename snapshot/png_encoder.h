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

// Replaces out with the PNG file's bytes; false if libpng reported an error (out is then unspecified).
bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings = {});

} // namespace planeview
