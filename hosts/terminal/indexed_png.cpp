#include "indexed_png.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace planeview {

namespace {

void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFFu);
}

// length, type, data, CRC of type and data.
void put_chunk(std::string& out, std::string_view type, std::string_view data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t crc_from = out.size();
    out += type;
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + crc_from);
    put_u32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - crc_from))));
}

} // namespace

std::string indexed_png(const level_image& image, const std::array<rgb, 8>& colours)
{
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(image.width));
    put_u32(header, static_cast<std::uint32_t>(image.height));
    header += std::string{8, 3, 0, 0, 0};  // bit depth 8, palette, deflate, adaptive filters, no interlace

    std::string palette;
    for (const rgb& c : colours) {
        palette += static_cast<char>(c.r);
        palette += static_cast<char>(c.g);
        palette += static_cast<char>(c.b);
    }

    // Each row: filter type 0 (none), then its indices.
    const auto width = static_cast<std::size_t>(image.width);
    std::vector<Bytef> raw((width + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        Bytef* row = &raw[static_cast<std::size_t>(y) * (width + 1)];
        row[0] = 0;
        const std::uint8_t* levels = &image.levels[static_cast<std::size_t>(y) * width];
        std::copy(levels, levels + width, row + 1);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  1) != Z_OK)
        throw std::runtime_error("zlib cannot compress the picture");
    packed.resize(packed_size);

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

} // namespace planeview
