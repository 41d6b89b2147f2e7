/*
 * Cuts a PNG's base64 text into escape sequences that the terminal joins again by their m flag; a
 * level image is encoded first, and a failure there comes back as nothing.
 */
#include "hosts/terminal/kitty_image.h"

#include <algorithm>

#include "hosts/terminal/base64.h"
#include "hosts/terminal/indexed_png.h"

namespace planeview {

namespace {

constexpr std::size_t chunk_size = 4096;

} // namespace

std::optional<std::string> kitty_image(const level_image& image, const std::array<rgb, 8>& colours, int image_id)
{
    const std::optional<std::string> png = indexed_png(image, colours);
    if (!png)
        return std::nullopt;
    return kitty_png(*png, image_id);
}

std::string kitty_png(const std::string& png, int image_id)
{
    const std::string data = base64(png);
    std::string out;
    out.reserve(data.size() + data.size() / chunk_size * 16 + 64);
    // 5000 characters go as 4096 with m=1, then 904 with m=0. The test for at == 0 lets empty data
    // still send one closing chunk.
    for (std::size_t at = 0; at < data.size() || at == 0; at += chunk_size) {
        const bool last = at + chunk_size >= data.size();
        out += "\033_G";
        // Only the first chunk carries the image's settings.
        if (at == 0)
            out += "a=T,f=100,i=" + std::to_string(image_id) + ",q=2,C=1,";
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, std::min(chunk_size, data.size() - std::min(at, data.size())));
        out += "\033\\";
        if (last)
            break;
    }
    return out;
}

std::string kitty_delete(int image_id) { return "\033_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\033\\"; }

} // namespace planeview
