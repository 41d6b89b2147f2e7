/*
 * Hands a picture's levels to the PNG encoder as palette indices, so no colour is converted here,
 * and returns the file's bytes as a string, or nothing when encoding fails.
 */
#include "hosts/terminal/indexed_png.h"

#include <vector>

#include "png/png_encoder.h"

namespace planeview {

std::optional<std::string> indexed_png(const level_image& image, const std::array<rgb, 8>& colours)
{
    std::vector<std::uint8_t> png;
    const png_description file{.width = image.width, .height = image.height, .colour = png_colour::indexed,
                         .level_colours = &colours};
    if (!png_encoder().encode(image.levels, file, png))
        return std::nullopt;
    return std::string(png.begin(), png.end());
}

} // namespace planeview
