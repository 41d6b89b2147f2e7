#include "png_reader.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <png.h>

namespace planeview::testing_png {

namespace {

// Plain data only between setjmp and libpng's longjmp.
bool decode(std::FILE* file, image& result)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.channels = png_get_channels(png, info);
    result.bit_depth = png_get_bit_depth(png, info);
    png_uint_32 phys_x = 0;
    png_uint_32 phys_y = 0;
    int unit = 0;
    result.has_phys = png_get_pHYs(png, info, &phys_x, &phys_y, &unit) != 0;
    result.phys_x = phys_x;
    result.phys_y = phys_y;
    result.phys_unit = unit;
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    result.pixels.resize(row_bytes * static_cast<std::size_t>(result.height));
    for (int y = 0; y < result.height; ++y)
        std::copy(rows[y], rows[y] + row_bytes, result.pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * static_cast<std::size_t>(y)));
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

image read_png(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    image result;
    const bool ok = decode(file, result);
    std::fclose(file);
    if (!ok)
        throw std::runtime_error(path + ": not a readable PNG");
    return result;
}

} // namespace planeview::testing_png
