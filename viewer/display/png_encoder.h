// Encodes a frame as PNG: 8-bit gray for the gray palette, 8-bit RGB for the Z-100 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"

namespace planeview {

// zlib settings; the defaults are the fastest ones that still compress dithered pictures well.
struct png_settings {
    int filter = 0x08;       // PNG_FILTER_NONE
    int level = 1;           // zlib compression level
    int strategy = 0;        // Z_DEFAULT_STRATEGY
};

// Replaces out with the PNG file's bytes; false if libpng reported an error (out is then unspecified).
bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings = {});

} // namespace planeview
