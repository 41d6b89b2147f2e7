#include "snapshot/thumbnail.h"

#include <algorithm>
#include <new>

#include "png/pixel_palette.h"
#include "png/png_encoder.h"

namespace planeview {

namespace {

// The part of each source pixel that one thumbnail pixel covers, in units of 1 / (thumbnail length):
// source pixel i spans [i * to, (i + 1) * to), thumbnail pixel j spans [j * from, (j + 1) * from), so a
// thumbnail pixel's weights add up to from.
struct span_weights {
    int first;                 // the first source pixel covered
    std::vector<int> weights;  // for first, first + 1, ...
};

std::vector<span_weights> coverage(int from, int to)
{
    std::vector<span_weights> spans(static_cast<std::size_t>(to));
    for (int j = 0; j < to; ++j) {
        const long begin = static_cast<long>(j) * from;
        const long end = begin + from;
        span_weights& span = spans[static_cast<std::size_t>(j)];
        span.first = static_cast<int>(begin / to);
        for (long i = span.first; i * to < end; ++i)
            span.weights.push_back(static_cast<int>(std::min(end, (i + 1) * to) - std::max(begin, i * to)));
    }
    return spans;
}

// How a thumbnail below the screen's size is compressed: the least work that takes the photographs
// measured (docs/performance.md) to 0.9 of their bytes unfiltered at level 1 or below. A gray thumbnail
// at half the screen's width or less averages two shown pixels or more across into grays that change
// smoothly, which the Paeth filter predicts (the smaller of it and no filter kept: a fine texture may
// compress better as it is); a wider one is the dither barely averaged, noise that no filter predicts.
// Colours go unfiltered, a filter making them larger. Where level 6 leaves them above 0.9, libdeflate's
// near-optimal parsing (level 10) takes more off, at several times the time.
struct thumbnail_encoding {
    int level;
    bool try_paeth;
};

thumbnail_encoding encoding_for(thumbnail_shape shape, pixel_format format)
{
    constexpr int half_width = frame::shown_width / 2;
    constexpr int quarter_width = frame::shown_width / 4;
    if (format == pixel_format::gray8)
        return {shape.width <= quarter_width ? 6 : 10, shape.width <= half_width};
    return {shape.width <= half_width ? 10 : 6, false};
}

} // namespace

thumbnail_shape thumbnail_shape_for(int size)
{
    if (size >= frame::shown_width)
        return {frame::shown_width, frame::shown_height};
    const int height = (size * frame::shown_height + frame::shown_width / 2) / frame::shown_width;
    return {size, std::max(1, height)};
}

std::vector<std::uint8_t> scale_frame(const frame& picture, palette colours, pixel_format format,
                                      thumbnail_shape shape)
{
    const std::size_t channels = bytes_per_pixel(format);
    std::vector<std::uint8_t> pixels(picture.levels.size() * channels);
    levels_to_pixels(picture.levels, colours, format, pixels.data());

    const std::vector<span_weights> across = coverage(frame::shown_width, shape.width);
    const std::vector<span_weights> down = coverage(frame::shown_height, shape.height);
    const auto out_width = static_cast<std::size_t>(shape.width);

    // Across first, for each of the frame's rows: sums of at most 255 x 640.
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(frame::height) * out_width * channels);
    for (std::size_t y = 0; y < frame::height; ++y)
        for (std::size_t x = 0; x < out_width; ++x)
            for (std::size_t c = 0; c < channels; ++c) {
                const span_weights& span = across[x];
                std::uint32_t sum = 0;
                for (std::size_t k = 0; k < span.weights.size(); ++k) {
                    const std::size_t source = (y * frame::width + span.first + k) * channels + c;
                    sum += pixels[source] * static_cast<std::uint32_t>(span.weights[k]);
                }
                rows[(y * out_width + x) * channels + c] = sum;
            }

    // Then down the shown rows, row r being the frame's row r / 2.
    constexpr std::uint64_t area = std::uint64_t{frame::shown_width} * frame::shown_height;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(shape.height) * out_width * channels);
    for (std::size_t y = 0; y < static_cast<std::size_t>(shape.height); ++y) {
        const span_weights& span = down[y];
        for (std::size_t x = 0; x < out_width * channels; ++x) {
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const std::size_t row = (span.first + k) / frame::row_repeat;
                sum += std::uint64_t{rows[row * out_width * channels + x]} * static_cast<std::uint64_t>(span.weights[k]);
            }
            out[y * out_width * channels + x] = static_cast<std::uint8_t>((sum + area / 2) / area);
        }
    }
    return out;
}

bool encode_thumbnail(const frame& picture, palette colours, thumbnail_shape shape, std::vector<std::uint8_t>& out)
{
    if (shape == thumbnail_shape{frame::shown_width, frame::shown_height}) {
        // Area averaging at scale 1 keeps every pixel: the levels, rows doubled, are the thumbnail.
        const png_description image{.width = frame::width, .height = frame::height, .colour = png_colour::indexed,
                                    .level_colours = &palette_colours(colours), .rows_doubled = true};
        return png_encoder().encode(picture.levels, image, out);
    }
    const pixel_format format = colours == palette::gray ? pixel_format::gray8 : pixel_format::rgb8;
    const std::vector<std::uint8_t> pixels = scale_frame(picture, colours, format, shape);
    const thumbnail_encoding how = encoding_for(shape, format);
    png_encoder encoder;
    try {
        // Exact in a palette where its colours allow: 8-bit indices a third of RGB's bytes; gray
        // already takes a byte a pixel, and 4-bit indices half that, at 16 grays or fewer.
        palette_pixels indexed;
        if (find_palette(pixels, format, format == pixel_format::gray8 ? 16 : 256, indexed))
            return encoder.encode(indexed.indices,
                                  {.width = shape.width, .height = shape.height, .colour = png_colour::indexed,
                                   .level = how.level, .palette = indexed.colours},
                                  out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    png_description image{.width = shape.width, .height = shape.height,
                          .colour = format == pixel_format::gray8 ? png_colour::gray : png_colour::rgb,
                          .level = how.level};
    if (!encoder.encode(pixels, image, out))
        return false;
    if (!how.try_paeth)
        return true;
    std::vector<std::uint8_t> filtered;
    image.filter = png_filter::paeth;
    if (encoder.encode(pixels, image, filtered) && filtered.size() < out.size())
        out.swap(filtered);
    return true;
}

} // namespace planeview
