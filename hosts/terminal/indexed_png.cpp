#include "hosts/terminal/indexed_png.h"

#include <stdexcept>
#include <vector>

#include "snapshot/png_encoder.h"

namespace planeview {

std::string indexed_png(const level_image& image, const std::array<rgb, 8>& colours)
{
    std::vector<std::uint8_t> png;
    if (!encode_indexed_png(image.levels, image.width, image.height, colours, png))
        throw std::runtime_error("libpng cannot encode the picture");
    return {png.begin(), png.end()};
}

} // namespace planeview
