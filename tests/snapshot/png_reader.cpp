/*
 * Turns PNG bytes into plain pixels through libpng, together with the facts of the stored file:
 * bit depth, colour type, pHYs and palette indices. read_png loads a file and hands its bytes to
 * decode_png, which runs decode once for the shown colours and, for a palette image, once more for
 * the stored indices. Each run pulls its input from a memory_source through read_memory. Failures
 * inside libpng jump back to decode, come out as false and leave decode_png as a
 * std::runtime_error.
 */
#include "tests/snapshot/png_reader.h"

#include <algorithm>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <png.h>

namespace planeview::testing_png {

namespace {

// The bytes are only viewed, so their owner must outlive the decoding; at is the offset of the
// next unread byte.
struct memory_source {
    std::string_view bytes;
    std::size_t at;
};

void read_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<memory_source*>(png_get_io_ptr(png));
    // Checked before anything is copied; png_error does not return but jumps to the setjmp in
    // decode.
    if (source->at + length > source->bytes.size())
        png_error(png, "truncated");
    std::copy_n(source->bytes.data() + source->at, length, out);
    source->at += length;
}

// Plain data only between setjmp and libpng's longjmp. The rows as transforms make them, with their
// channels, and the palette's entries (red, green, blue each) when there is one.
bool decode(memory_source& source, int transforms, image& result, std::vector<std::uint8_t>& palette)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failed creations, and the destroy call accepts a png that is itself
    // null.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Returns 0 when first called and nonzero after an error, when result may already be partly
    // filled.
    if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng reports its errors by longjmp
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, read_memory);
    png_read_png(png, info, transforms, nullptr);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.channels = png_get_channels(png, info);
    png_uint_32 phys_x = 0;
    png_uint_32 phys_y = 0;
    int unit = 0;
    result.has_phys = png_get_pHYs(png, info, &phys_x, &phys_y, &unit) != 0;
    result.phys_x = phys_x;
    result.phys_y = phys_y;
    result.phys_unit = unit;
    png_colorp entries = nullptr;
    int count = 0;
    palette.clear();
    if (png_get_PLTE(png, info, &entries, &count) != 0)
        for (int i = 0; i < count; ++i)
            palette.insert(palette.end(), {entries[i].red, entries[i].green, entries[i].blue});
    // The row size after the transforms, not as stored. The rows belong to libpng's structures, so
    // they are copied out before the destroy call.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    result.pixels.resize(row_bytes * static_cast<std::size_t>(result.height));
    for (int y = 0; y < result.height; ++y)
        std::copy(rows[y], rows[y] + row_bytes, result.pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * static_cast<std::size_t>(y)));
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// RGB pixels of grays as one gray byte each.
void to_gray(image& result)
{
    std::vector<std::uint8_t> grays;
    grays.reserve(result.pixels.size() / 3);
    // Needs three channels per pixel and keeps the first, which equals the other two for a gray.
    for (std::size_t i = 0; i + 2 < result.pixels.size(); i += 3)
        grays.push_back(result.pixels[i]);
    result.pixels = std::move(grays);
    result.channels = 1;
}

} // namespace

image decode_png(std::string_view bytes)
{
    constexpr std::size_t ihdr_end = 8 + 8 + 13;  // signature, length and type, IHDR's data
    if (bytes.size() < ihdr_end || bytes.substr(12, 4) != "IHDR")
        throw std::runtime_error("not a readable PNG");
    image result;
    std::vector<std::uint8_t> palette;
    memory_source shown{bytes, 0};
    if (!decode(shown, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_STRIP_16, result, palette))
        throw std::runtime_error("not a readable PNG");
    // Read from the file's own header, since the transforms change what libpng reports. IHDR's
    // data starts at 16, and width and height take four bytes each, so the depth is at 24 and the
    // colour type at 25.
    result.bit_depth = static_cast<std::uint8_t>(bytes[24]);
    result.colour_type = static_cast<std::uint8_t>(bytes[25]);
    if (result.colour_type == PNG_COLOR_TYPE_PALETTE) {
        image stored;
        // A fresh source, because the first run has moved its offset on. Packing gives each index
        // a byte of its own, even when several share one in the file.
        memory_source again{bytes, 0};
        if (!decode(again, PNG_TRANSFORM_PACKING, stored, palette))
            throw std::runtime_error("not a readable PNG");
        result.indices = std::move(stored.pixels);
        bool grays_only = true;
        // Judges the palette, not the pixels: one entry such as 10, 10, 11 keeps the image at
        // three channels even if no pixel uses it.
        for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
            grays_only = grays_only && palette[i] == palette[i + 1] && palette[i] == palette[i + 2];
        if (grays_only)
            to_gray(result);
    }
    return result;
}

image read_png(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        return decode_png(bytes);
    } catch (const std::runtime_error&) {
        // Thrown anew so that the message names the file.
        throw std::runtime_error(path + ": not a readable PNG");
    }
}

} // namespace planeview::testing_png
