/*
 * Turns pictures into complete PNG files held in memory. Each public function reduces its input to
 * a list of row pointers and a small layout, and one shared routine does the rest: it copies the
 * rows behind their filter bytes, compresses them in one go and appends the chunks in file order.
 * The row pointers refer straight into the caller's pixels or a local buffer, which has to stay
 * alive and unresized until that routine returns. Nothing is kept between calls, each one making
 * its own compressor and buffers.
 */
#include "snapshot/png_encoder.h"

#include <cstring>
#include <memory>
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

// Most significant byte first, as PNG stores its integers: 640 becomes 0, 0, 2, 128.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk: its length, type and data, and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, since the CRC must leave the length out.
    const std::size_t start = out.size();
    // Four of the five characters: the literal's terminating zero stays out of the file.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Lets unique_ptr free the compressor on every way out, the early returns and bad_alloc included.
struct compressor_release {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// What goes into the file besides the rows.
struct png_layout {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t colour_type;
    // Null for gray and RGB, which then get no PLTE chunk.
    const std::array<rgb, 8>* palette;  // for colour_palette
    bool tall_pixels;                   // a pHYs chunk: a pixel twice as tall as wide
};

// Replaces out with the PNG of rows (one pointer a row of the file, width x channels bytes each): the
// header chunks, the rows unfiltered in one zlib stream in one IDAT, the end.
bool encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, const png_layout& layout,
                 const png_settings& settings, std::vector<std::uint8_t>& out)
{
    try {
        // Null for a level libdeflate does not accept as well as for lack of memory, so both end
        // in false.
        const std::unique_ptr<libdeflate_compressor, compressor_release> compressor(
            libdeflate_alloc_compressor(settings.level));
        if (!compressor)
            return false;
        // Each row behind its filter byte.
        std::vector<std::uint8_t> raw(rows.size() * (1 + row_bytes));
        // A gray frame of 640 x 225 makes raw 225 x 641 = 144225 bytes, which the loop fills
        // exactly.
        std::uint8_t* at = raw.data();
        for (const std::uint8_t* row : rows) {
            *at++ = filter_none;
            std::memcpy(at, row, row_bytes);
            at += row_bytes;
        }
        // The bound is the worst case for this input, so even rows that do not compress fit.
        std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
        const std::size_t compressed_size =
            libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), compressed.data(), compressed.size());
        if (compressed_size == 0)
            return false;

        // Only now is the old content dropped: a failure up to here leaves out as it was, a later
        // one may leave part of a file.
        out.clear();
        // The 128 covers everything around the stream: signature 8, IHDR 25, pHYs 21, PLTE 36, and
        // 12 each for IDAT's frame and IEND make 114.
        out.reserve(compressed_size + 128);
        out.insert(out.end(), std::begin(signature), std::end(signature));
        std::vector<std::uint8_t> header;
        put_u32(header, layout.width);
        put_u32(header, layout.height);
        // 8 bits a sample, colour type, deflate, adaptive filtering (every row says none), no interlace.
        header.insert(header.end(), {8, layout.colour_type, 0, 0, 0});
        put_chunk(out, "IHDR", header);
        if (layout.tall_pixels) {
            // Pixels per unit 2 across and 1 down, the unit unknown: a pixel twice as tall as wide.
            std::vector<std::uint8_t> phys;
            put_u32(phys, frame::row_repeat);
            put_u32(phys, 1);
            phys.push_back(0);
            put_chunk(out, "pHYs", phys);
        }
        // PLTE and pHYs both have to precede IDAT, so they are written before the rows.
        if (layout.palette) {
            std::vector<std::uint8_t> entries;
            for (const rgb& c : *layout.palette)
                entries.insert(entries.end(), {c.r, c.g, c.b});
            put_chunk(out, "PLTE", entries);
        }
        // The buffer has its worst-case size; only the bytes the compressor filled belong in the
        // chunk.
        put_chunk(out, "IDAT", std::span(compressed).first(compressed_size));
        put_chunk(out, "IEND", {});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings, png_shape shape)
{
    const bool gray = colours == palette::gray;
    const pixel_format format = gray ? pixel_format::gray8 : pixel_format::rgb8;
    const std::size_t channels = bytes_per_pixel(format);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(picture.levels.size() * channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    levels_to_pixels(picture.levels, colours, format, pixels.data());
    // Tall: each pixel row taken twice.
    const std::size_t repeat = shape == png_shape::tall ? frame::row_repeat : 1;
    const std::size_t row_bytes = frame::width * channels;
    // In the tall shape two neighbouring entries share one pointer, so the pixels are not copied
    // here. The division comes first: for RGB, row 5 gives 5 / 2 = 2, then 2 x 1920 = byte 3840.
    std::vector<const std::uint8_t*> rows(frame::height * repeat);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels.data() + y / repeat * row_bytes;
    // The height is the count of file rows, already doubled for tall; only the undoubled shape
    // needs pHYs to correct its proportions.
    const png_layout layout{frame::width, static_cast<std::uint32_t>(rows.size()), gray ? colour_gray : colour_rgb,
                            nullptr, shape == png_shape::screen};
    return encode_rows(rows, row_bytes, layout, settings, out);
}

bool encode_pixels_png(std::span<const std::uint8_t> pixels, int width, int height, pixel_format format,
                       std::vector<std::uint8_t>& out)
{
    if (format != pixel_format::gray8 && format != pixel_format::rgb8)
        return false;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel(format);
    // Checked before any row pointer is formed: 160 x 120 in rgb8 needs 480 x 120 = 57600 bytes.
    // Bytes beyond that are ignored.
    if (pixels.size() < row_bytes * static_cast<std::size_t>(height))
        return false;
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels.data() + y * row_bytes;
    const png_layout layout{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                            format == pixel_format::gray8 ? colour_gray : colour_rgb, nullptr, false};
    return encode_rows(rows, row_bytes, layout, {}, out);
}

// The levels go in unconverted, each byte being its own index into the eight colours, so they have
// to be 0 to 7.
bool encode_indexed_png(std::span<const std::uint8_t> levels, int width, int height,
                        const std::array<rgb, 8>& colours, std::vector<std::uint8_t>& out)
{
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = levels.data() + y * static_cast<std::size_t>(width);
    const png_layout layout{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), colour_palette,
                            &colours, false};
    // One byte a pixel makes the row length equal the width; the empty settings mean the default
    // level, 1.
    return encode_rows(rows, static_cast<std::size_t>(width), layout, {}, out);
}

} // namespace planeview
