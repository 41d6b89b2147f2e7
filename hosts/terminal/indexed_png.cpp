/*
 * Hands the levels to the snapshots' encoder as palette indices, so that level n takes colours[n],
 * and copies the result into a string.
 */
#include "hosts/terminal/indexed_png.h"

#include <vector>

#include "snapshot/png_encoder.h"

namespace planeview {

std::optional<std::string> indexed_png(const level_image& image, const std::array<rgb, 8>& colours)
{
    std::vector<std::uint8_t> png;
    if (!encode_indexed_png(image.levels, image.width, image.height, colours, png))
        return std::nullopt;
    return std::string(png.begin(), png.end());
}

} // namespace planeview
