#include "png/png_encoder.h"

#include <cstring>
#include <new>

#include <libdeflate.h>

#include "machine/pixels.h"

namespace planeview {

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t colour_gray = 0;
constexpr std::uint8_t colour_rgb = 2;
constexpr std::uint8_t colour_palette = 3;
constexpr std::uint8_t filter_none = 0;

// Writes v big-endian at at; returns the byte after it.
std::uint8_t* put_u32(std::uint8_t* at, std::uint32_t v)
{
    *at++ = static_cast<std::uint8_t>(v >> 24);
    *at++ = static_cast<std::uint8_t>(v >> 16);
    *at++ = static_cast<std::uint8_t>(v >> 8);
    *at++ = static_cast<std::uint8_t>(v);
    return at;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t bytes[4];
    put_u32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk: its length, type and data, and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Levels (width x height, row by row) as 4-bit indices, the first pixel of each pair in the high half of
// its byte; each row starts a new byte, a row of odd width ending in a half byte of 0.
void pack_levels(const std::uint8_t* levels, std::size_t width, std::size_t height, std::uint8_t* out)
{
    const std::size_t pairs = width / 2;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = levels + y * width;
        for (std::size_t x = 0; x < pairs; ++x)
            *out++ = static_cast<std::uint8_t>((in[2 * x] & 7) << 4 | (in[2 * x + 1] & 7));
        if (width % 2 != 0)
            *out++ = static_cast<std::uint8_t>((in[width - 1] & 7) << 4);
    }
}

} // namespace

struct png_encoder::layout {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t bit_depth;
    std::uint8_t colour_type;
    const std::array<rgb, 8>* palette;  // for colour_palette
    bool tall_pixels;                   // a pHYs chunk: a pixel twice as tall as wide
};

png_encoder::~png_encoder() { libdeflate_free_compressor(compressor_); }

libdeflate_compressor* png_encoder::compressor(int level)
{
    if (compressor_ && compressor_level_ == level)
        return compressor_;
    libdeflate_free_compressor(compressor_);
    compressor_ = libdeflate_alloc_compressor(level);
    compressor_level_ = compressor_ ? level : 0;
    return compressor_;
}

// The header chunks, the rows unfiltered in one zlib stream in one IDAT, the end.
bool png_encoder::encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, const layout& file,
                              int level, std::vector<std::uint8_t>& out)
{
    try {
        libdeflate_compressor* const deflate = compressor(level);
        if (!deflate)
            return false;
        // Each row behind its filter byte.
        raw_.resize(rows.size() * (1 + row_bytes));
        std::uint8_t* at = raw_.data();
        for (const std::uint8_t* row : rows) {
            *at++ = filter_none;
            std::memcpy(at, row, row_bytes);
            at += row_bytes;
        }
        compressed_.resize(libdeflate_zlib_compress_bound(deflate, raw_.size()));
        const std::size_t compressed_size =
            libdeflate_zlib_compress(deflate, raw_.data(), raw_.size(), compressed_.data(), compressed_.size());
        if (compressed_size == 0)
            return false;

        out.clear();
        out.reserve(compressed_size + 128);
        out.insert(out.end(), std::begin(signature), std::end(signature));
        std::uint8_t header[13];
        std::uint8_t* h = header;
        h = put_u32(h, file.width);
        h = put_u32(h, file.height);
        // Bits a sample, colour type, deflate, adaptive filtering (every row says none), no interlace.
        for (const std::uint8_t b : {file.bit_depth, file.colour_type, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
            *h++ = b;
        put_chunk(out, "IHDR", header);
        if (file.tall_pixels) {
            // Pixels per unit 2 across and 1 down, the unit unknown: a pixel twice as tall as wide.
            std::uint8_t phys[9] = {};  // the unit, the last byte, stays 0
            put_u32(put_u32(phys, 2), 1);
            put_chunk(out, "pHYs", phys);
        }
        if (file.palette) {
            std::uint8_t entries[3 * 8];
            std::uint8_t* e = entries;
            for (const rgb& c : *file.palette) {
                *e++ = c.r;
                *e++ = c.g;
                *e++ = c.b;
            }
            put_chunk(out, "PLTE", entries);
        }
        put_chunk(out, "IDAT", std::span(compressed_).first(compressed_size));
        put_chunk(out, "IEND", {});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool png_encoder::encode(std::span<const std::uint8_t> samples, const png_description& image, std::vector<std::uint8_t>& out)
{
    if (image.width <= 0 || image.height <= 0 || (image.colour == png_colour::indexed && !image.level_colours))
        return false;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    const bool indexed = image.colour == png_colour::indexed;
    const std::size_t channels = image.colour == png_colour::rgb ? 3 : 1;
    const std::size_t levels_or_pixels = image.level_colours ? 1 : channels;  // bytes a sample
    if (samples.size() / width / height < levels_or_pixels)
        return false;
    const std::size_t row_bytes = indexed ? (width + 1) / 2 : width * channels;
    const std::size_t repeat = image.rows_doubled ? 2 : 1;
    const std::uint8_t* pixels = samples.data();
    try {
        if (image.level_colours) {
            pixels_.resize(row_bytes * height);
            if (indexed)
                pack_levels(samples.data(), width, height, pixels_.data());
            else
                levels_to_pixels(samples.first(width * height), *image.level_colours,
                                 channels == 1 ? pixel_format::gray8 : pixel_format::rgb8, pixels_.data());
            pixels = pixels_.data();
        }
        rows_.resize(height * repeat);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t y = 0; y < rows_.size(); ++y)
        rows_[y] = pixels + y / repeat * row_bytes;
    const std::uint8_t colour_type = image.colour == png_colour::gray  ? colour_gray
                                     : image.colour == png_colour::rgb ? colour_rgb
                                                                       : colour_palette;
    const layout file{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows_.size()),
                      static_cast<std::uint8_t>(indexed ? 4 : 8), colour_type,
                      indexed ? image.level_colours : nullptr, image.tall_pixels};
    return encode_rows(rows_, row_bytes, file, image.level, out);
}

} // namespace planeview
