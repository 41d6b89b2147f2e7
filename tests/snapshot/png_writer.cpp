/*
 * Encodes one PNG in memory by driving libpng's write interface. write_png sizes a single row
 * buffer, sets up libpng's structures and hands both to write_all, which sends the header chunks
 * and then asks the caller's filler for each row just before it is encoded. libpng passes its
 * output to append, which adds it to the string that write_png returns. A libpng error jumps back
 * into write_all, which reports false, and write_png turns that into an exception once the
 * structures are freed.
 */
#include "tests/snapshot/png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

#include <png.h>

namespace planeview::testing_png {

namespace {

// Samples a pixel. Gray and palette files share the default, since a palette pixel is a single
// index.
int channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The io pointer is the output string given to png_set_write_fn.
void append(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// Writes the header and every row; false when libpng gave up, by its long jump back here.
bool write_all(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, const layout& how,
               const row_filler& fill, std::span<std::uint8_t> row)
{
    // The jump skips destructors, so the string and the row buffer belong to write_png, whose
    // frame stays alive.
    if (setjmp(png_jmpbuf(png)))  // NOLINT(cert-err52-cpp): libpng reports its errors by longjmp
        return false;
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, how.bit_depth, how.colour_type,
                 how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (how.gamma > 0)
        png_set_gAMA(png, info, how.gamma);
    png_color entries[256];
    // An incomplete last entry is dropped, and the cap keeps the loop inside entries.
    const std::size_t count = std::min<std::size_t>(how.palette.size() / 3, 256);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {how.palette[3 * i], how.palette[3 * i + 1], how.palette[3 * i + 2]};
    if (count > 0)
        png_set_PLTE(png, info, entries, static_cast<int>(count));
    png_color_16 clear{};
    if (how.clear.size() == 1)
        clear.gray = how.clear[0];
    if (how.clear.size() == 3) {
        clear.red = how.clear[0];
        clear.green = how.clear[1];
        clear.blue = how.clear[2];
    }
    if (!how.alphas.empty() || !how.clear.empty())
        png_set_tRNS(png, info, how.alphas.empty() ? nullptr : how.alphas.data(), static_cast<int>(how.alphas.size()),
                     how.clear.empty() ? nullptr : &clear);
    png_write_info(png, info);
    // An interlaced file takes every row once a pass, and keeps of each the pass's pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < height; ++y) {
            // Interlacing runs through the whole picture once a pass, so fill must give the same
            // bytes each time it is asked for a row.
            fill(y, row);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string write_png(std::uint32_t width, std::uint32_t height, const layout& how, const row_filler& fill)
{
    std::string out;
    // Rows are packed and rounded up to whole bytes: 5 pixels of one 4-bit sample are 20 bits, so
    // 3 bytes.
    const std::size_t bits = std::size_t{width} * static_cast<std::size_t>(channels(how.colour_type) * how.bit_depth);
    std::vector<std::uint8_t> row((bits + 7) / 8);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info) {
        png_set_write_fn(png, &out, append, flush);
        written = write_all(png, info, width, height, how, fill, row);
    }
    // Reached after success and failure alike, before the throw, so neither path leaks libpng's
    // structures.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written)
        throw std::runtime_error("libpng refused to write the PNG");
    return out;
}

} // namespace planeview::testing_png
