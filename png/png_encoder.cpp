#include "png/png_encoder.h"

#include <algorithm>
#include <cstdlib>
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
constexpr std::size_t largest_palette = 256;
constexpr std::size_t largest_4bit_palette = 16;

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

// Samples (width x height, row by row, each below 16 after mask) as 4-bit indices, the first pixel of
// each pair in the high half of its byte; each row starts a new byte, a row of odd width ending in a
// half byte of 0.
void pack_nibbles(const std::uint8_t* samples, std::size_t width, std::size_t height, std::uint8_t mask,
                  std::uint8_t* out)
{
    const std::size_t pairs = width / 2;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = samples + y * width;
        for (std::size_t x = 0; x < pairs; ++x)
            *out++ = static_cast<std::uint8_t>((in[2 * x] & mask) << 4 | (in[2 * x + 1] & mask));
        if (width % 2 != 0)
            *out++ = static_cast<std::uint8_t>((in[width - 1] & mask) << 4);
    }
}

int paeth_predictor(int left, int above, int above_left)
{
    const int estimate = left + above - above_left;
    const int to_left = std::abs(estimate - left);
    const int to_above = std::abs(estimate - above);
    const int to_above_left = std::abs(estimate - above_left);
    if (to_left <= to_above && to_left <= to_above_left)
        return left;
    return to_above <= to_above_left ? above : above_left;
}

// Row (n bytes) behind filter type (0 none to 4 Paeth) into out; prior is the row above, null for the
// first row, whose bytes above count as 0; the byte to the left is pixel_bytes back, 0 before the start.
void filter_row(int type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t pixel_bytes,
                std::uint8_t* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
        const int above = prior ? prior[i] : 0;
        const int above_left = prior && i >= pixel_bytes ? prior[i - pixel_bytes] : 0;
        int prediction = 0;
        switch (type) {
        case 1: prediction = left; break;
        case 2: prediction = above; break;
        case 3: prediction = (left + above) / 2; break;
        case 4: prediction = paeth_predictor(left, above, above_left); break;
        default: break;
        }
        out[i] = static_cast<std::uint8_t>(row[i] - prediction);
    }
}

// The usual measure of a filtered row: its bytes as signed differences, their magnitudes added.
std::size_t absolute_sum(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return sum;
}

} // namespace

struct png_encoder::layout {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t bit_depth;
    std::uint8_t colour_type;
    std::span<const rgb> palette;       // for colour_palette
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

// The header chunks, the filtered rows in one zlib stream in one IDAT, the end.
bool png_encoder::encode_rows(std::span<const std::uint8_t* const> rows, std::size_t row_bytes, std::size_t pixel_bytes,
                              const layout& file, int level, png_filter filter, std::vector<std::uint8_t>& out)
{
    try {
        libdeflate_compressor* const deflate = compressor(level);
        if (!deflate)
            return false;
        // Each row behind its filter byte.
        raw_.resize(rows.size() * (1 + row_bytes));
        if (filter == png_filter::per_row)
            trial_.resize(row_bytes);
        std::uint8_t* at = raw_.data();
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const std::uint8_t* const prior = y > 0 ? rows[y - 1] : nullptr;
            if (filter != png_filter::per_row) {
                const int type = static_cast<int>(filter);
                *at++ = static_cast<std::uint8_t>(type);
                if (type == 0)
                    std::memcpy(at, rows[y], row_bytes);
                else
                    filter_row(type, rows[y], prior, row_bytes, pixel_bytes, at);
            } else {
                std::size_t least = 0;
                for (int type = 0; type <= 4; ++type) {
                    filter_row(type, rows[y], prior, row_bytes, pixel_bytes, trial_.data());
                    const std::size_t sum = absolute_sum(trial_.data(), row_bytes);
                    if (type == 0 || sum < least) {
                        least = sum;
                        at[0] = static_cast<std::uint8_t>(type);
                        std::memcpy(at + 1, trial_.data(), row_bytes);
                    }
                }
                ++at;
            }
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
        // Bits a sample, colour type, deflate, adaptive filtering (each row names its filter), no interlace.
        for (const std::uint8_t b : {file.bit_depth, file.colour_type, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
            *h++ = b;
        put_chunk(out, "IHDR", header);
        if (file.tall_pixels) {
            // Pixels per unit 2 across and 1 down, the unit unknown: a pixel twice as tall as wide.
            std::uint8_t phys[9] = {};  // the unit, the last byte, stays 0
            put_u32(put_u32(phys, 2), 1);
            put_chunk(out, "pHYs", phys);
        }
        if (!file.palette.empty()) {
            std::uint8_t entries[3 * largest_palette];
            std::uint8_t* e = entries;
            for (const rgb& c : file.palette) {
                *e++ = c.r;
                *e++ = c.g;
                *e++ = c.b;
            }
            put_chunk(out, "PLTE", std::span(entries).first(3 * file.palette.size()));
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
    const bool indexed = image.colour == png_colour::indexed;
    const bool palette_indices = indexed && !image.level_colours;  // the samples index image.palette
    if (image.width <= 0 || image.height <= 0 ||
        (palette_indices && (image.palette.empty() || image.palette.size() > largest_palette)))
        return false;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    const std::size_t channels = image.colour == png_colour::rgb ? 3 : 1;
    const std::size_t levels_or_pixels = image.level_colours ? 1 : channels;  // bytes a sample
    if (samples.size() / width / height < levels_or_pixels)
        return false;
    if (palette_indices && std::any_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(width * height),
                                       [&](std::uint8_t index) { return index >= image.palette.size(); }))
        return false;
    const bool four_bits = image.level_colours ? indexed : palette_indices && image.palette.size() <= largest_4bit_palette;
    const std::size_t row_bytes = four_bits ? (width + 1) / 2 : width * channels;
    const std::size_t repeat = image.rows_doubled ? 2 : 1;
    const std::uint8_t* pixels = samples.data();
    try {
        if (four_bits) {
            pixels_.resize(row_bytes * height);
            pack_nibbles(samples.data(), width, height, palette_indices ? 0x0f : 0x07, pixels_.data());
            pixels = pixels_.data();
        } else if (image.level_colours && !indexed) {
            pixels_.resize(row_bytes * height);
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
    const std::span<const rgb> palette = !indexed           ? std::span<const rgb>()
                                         : palette_indices ? image.palette
                                                           : std::span<const rgb>(*image.level_colours);
    const layout file{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows_.size()),
                      static_cast<std::uint8_t>(four_bits ? 4 : 8), colour_type, palette, image.tall_pixels};
    return encode_rows(rows_, row_bytes, channels, file, image.level, image.filter, out);
}

} // namespace planeview
