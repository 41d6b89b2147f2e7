/*
 * Wraps a PNG in a single escape sequence; a level image is encoded first, and a failure there
 * comes back as nothing.
 */
#include "hosts/terminal/iterm2_image.h"

#include "hosts/terminal/base64.h"
#include "hosts/terminal/indexed_png.h"

namespace planeview {

std::optional<std::string> iterm2_image(const level_image& image, const std::array<rgb, 8>& colours)
{
    const std::optional<std::string> encoded = indexed_png(image, colours);
    if (!encoded)
        return std::nullopt;
    return iterm2_png(*encoded, image.width, image.height);
}

std::string iterm2_png(const std::string& png, int width, int height)
{
    // size counts the PNG's bytes before base64: 300 bytes give size=300, though 400 characters
    // follow.
    return "\033]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(width) +
           "px;height=" + std::to_string(height) + "px;preserveAspectRatio=0:" + base64(png) + "\a";
}

} // namespace planeview
