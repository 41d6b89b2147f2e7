#include "snapshot/png_encoder.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

#include "machine/pixels.h"

namespace planeview {

namespace {

extern "C" void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // png_error jumps out: only once the exception is gone.
    if (!stored)
        png_error(png, "out of memory");
}

extern "C" void flush_nothing(png_structp) {}

// Quiet: the caller reports the failure in its own words.
extern "C" void on_png_warning(png_structp, png_const_charp) {}

// What goes into the file besides the rows.
struct png_layout {
    png_uint_32 width;
    png_uint_32 height;
    int colour_type;
    const png_color* palette;  // for PNG_COLOR_TYPE_PALETTE, 8 entries
    bool tall_pixels;          // a pHYs chunk: a pixel twice as tall as wide
};

// Everything between setjmp and a longjmp out of libpng is plain data, so nothing needs destroying.
bool write_png(png_structp png, png_infop info, png_byte** rows, const png_layout& layout,
               const png_settings& settings)
{
    if (setjmp(png_jmpbuf(png)))  // NOLINT(cert-err52-cpp): libpng reports errors by longjmp only
        return false;
    png_set_IHDR(png, info, layout.width, layout.height, 8, layout.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette)
        png_set_PLTE(png, info, layout.palette, 8);
    // The screen's rows as they are: pixels per unit 2 across and 1 down, a pixel twice as tall as wide.
    if (layout.tall_pixels)
        png_set_pHYs(png, info, frame::row_repeat, 1, PNG_RESOLUTION_UNKNOWN);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filter);
    png_set_compression_level(png, settings.level);
    png_set_compression_strategy(png, settings.strategy);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// Replaces out with the PNG of rows (one pointer a row of the file) laid out as layout says.
bool encode_rows(std::vector<png_byte*>& rows, const png_layout& layout, const png_settings& settings,
                 std::vector<std::uint8_t>& out)
{
    out.clear();
    out.reserve(static_cast<std::size_t>(layout.width) * layout.height / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, on_png_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    const bool ok = write_png(png, info, rows.data(), layout, settings);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

bool encode_png(const frame& picture, palette colours, std::vector<std::uint8_t>& out,
                const png_settings& settings, png_shape shape)
{
    const bool gray = colours == palette::gray;
    const pixel_format format = gray ? pixel_format::gray8 : pixel_format::rgb8;
    const std::size_t channels = bytes_per_pixel(format);
    std::vector<png_byte> pixels(picture.levels.size() * channels);
    levels_to_pixels(picture.levels, colours, format, pixels.data());
    // Tall: each pixel row given to libpng twice, nothing copied.
    const std::size_t repeat = shape == png_shape::tall ? frame::row_repeat : 1;
    std::vector<png_byte*> rows(frame::height * repeat);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels.data() + y / repeat * frame::width * channels;
    const png_layout layout{frame::width, static_cast<png_uint_32>(rows.size()),
                            gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, nullptr, shape == png_shape::screen};
    return encode_rows(rows, layout, settings, out);
}

bool encode_pixels_png(std::span<const std::uint8_t> pixels, int width, int height, pixel_format format,
                       std::vector<std::uint8_t>& out)
{
    if (format != pixel_format::gray8 && format != pixel_format::rgb8)
        return false;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel(format);
    if (pixels.size() < row_bytes * static_cast<std::size_t>(height))
        return false;
    // libpng only reads the rows; its interface takes them as writable.
    auto* first = const_cast<png_byte*>(pixels.data());
    std::vector<png_byte*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = first + y * row_bytes;
    const png_layout layout{static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                            format == pixel_format::gray8 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, nullptr,
                            false};
    return encode_rows(rows, layout, {}, out);
}

bool encode_indexed_png(std::span<const std::uint8_t> levels, int width, int height,
                        const std::array<rgb, 8>& colours, std::vector<std::uint8_t>& out)
{
    png_color table[8];
    for (std::size_t i = 0; i < colours.size(); ++i)
        table[i] = png_color{colours[i].r, colours[i].g, colours[i].b};
    // libpng only reads the rows; its interface takes them as writable.
    auto* first = const_cast<png_byte*>(levels.data());
    std::vector<png_byte*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = first + y * static_cast<std::size_t>(width);
    const png_layout layout{static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                            PNG_COLOR_TYPE_PALETTE, table, false};
    return encode_rows(rows, layout, {}, out);
}

} // namespace planeview
