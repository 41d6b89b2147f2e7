// Levels as host pixels: the one conversion from the frame's levels, through a palette, to the pixel
// layouts that the snapshots, the terminal picture and the window take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/frame.h"

namespace planeview {

enum class pixel_format {
    gray8,     // 1 byte: the colour's red channel, which is the level's gray in the gray palette
    rgb8,      // 3 bytes: red, green, blue
    argb8888,  // 4 bytes: one 32-bit word 0xAARRGGBB in the host's byte order, opaque
    rgba8,     // 4 bytes: red, green, blue, 255 (a canvas's image data)
};

constexpr std::size_t bytes_per_pixel(pixel_format format)
{
    return format == pixel_format::gray8 ? 1 : format == pixel_format::rgb8 ? 3 : 4;  // argb8888, rgba8
}

// Writes each of levels (0 to 7; higher bits ignored) as one pixel of format in the colours of palette,
// one after another from out, which holds bytes_per_pixel(format) * levels.size() bytes.
void levels_to_pixels(std::span<const std::uint8_t> levels, palette colours, pixel_format format,
                      std::uint8_t* out);
// The same in the eight colours given (a palette's table, palette_colours).
void levels_to_pixels(std::span<const std::uint8_t> levels, const std::array<rgb, 8>& colours, pixel_format format,
                      std::uint8_t* out);

} // namespace planeview
