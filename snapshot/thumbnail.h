// Thumbnails of the frame for file managers: the screen's shape (640 x 450, its pixels twice as tall as
// wide) scaled down by area averaging to fit a square of the requested size, as a PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/frame.h"
#include "machine/pixels.h"

namespace planeview {

struct thumbnail_shape {
    int width;
    int height;
    bool operator==(const thumbnail_shape&) const = default;
};

// The largest picture of the screen's shape within size x size, never larger than the screen shows it
// (640 x 450): width size and height size x 450 / 640 rounded (at least 1) below 640. size >= 1.
thumbnail_shape thumbnail_shape_for(int size);

// The frame as the screen shows it, every row twice, scaled to shape by area averaging: each thumbnail
// pixel is the mean of the shown pixels it covers, each weighted by the part it covers, rounded to the
// nearest (halves up). gray8 or rgb8 pixels of the palette, row by row.
std::vector<std::uint8_t> scale_frame(const frame& picture, palette colours, pixel_format format,
                                      thumbnail_shape shape);

// Replaces out with the thumbnail's PNG: 8-bit gray for the gray palette, 8-bit RGB for the Z-100's, or
// the same pixels as indices into a palette of their colours where they hold few enough (16 grays, 256
// colours); at the screen's full shown size, where each pixel is one of the frame's, the frame's levels
// as 4-bit indices into the palette's colours instead, as a --tall snapshot holds them (without its
// pHYs). False when memory ran out.
bool encode_thumbnail(const frame& picture, palette colours, thumbnail_shape shape, std::vector<std::uint8_t>& out);

} // namespace planeview
