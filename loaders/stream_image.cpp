/*
 * Gathers a stream's samples as its bytes arrive, then renders those held as a raw image and
 * converts the screen to pixels. add fills samples_ from the front, and samples_held_ marks where
 * the valid part ends. draw reads just that part and changes no member, so it can run on a partial
 * picture and again after more bytes.
 */
#include "loaders/stream_image.h"

#include <algorithm>
#include <memory>

#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/raw_row_source.h"
#include "stream/stream_format.h"

namespace planeview {

bool starts_like_stream(std::span<const std::uint8_t> head)
{
    if (head.size() < stream_signature_size || head[0] != stream::start_marker)
        return false;
    const std::uint8_t second = head[1];
    return stream::is_sample(second) || second == stream::start_marker || second == stream::row_marker ||
           second == stream::end_marker;
}

void stream_image::add(std::span<const std::uint8_t> bytes)
{
    // The decoder writes up to a run beyond what the picture still needs; those samples are dropped.
    std::array<std::uint8_t, 4096> decoded;
    while (!bytes.empty() && samples_held_ < picture_samples) {
        // Each round must consume or produce something, since the loop ends only when bytes runs
        // out or the picture is full.
        const auto [consumed, produced] = decoder_.decode(bytes, decoded);
        bytes = bytes.subspan(consumed);
        // With 10 samples missing and 300 produced, kept is 10, so the copy never passes the end
        // of samples_.
        const std::size_t kept = std::min(produced, picture_samples - samples_held_);
        std::copy_n(decoded.begin(), kept, samples_.begin() + static_cast<std::ptrdiff_t>(samples_held_));
        samples_held_ += kept;
    }
}

void stream_image::draw(pixel_format format, std::uint8_t* out, std::size_t stride) const
{
    // The samples are what strip writes for the file, so drawing them as a raw image draws the file.
    auto screen = std::make_unique<emulated_screen>();
    memory_input input(std::span<const std::uint8_t>(samples_).first(samples_held_));
    raw_row_source source(input);
    render_picture(source, *screen);
    const frame picture = read_frame(screen->memory);
    const std::size_t row_bytes = std::size_t{frame::width} * bytes_per_pixel(format);
    for (int y = 0; y < frame::height; ++y) {
        const auto levels = std::span(picture.levels).subspan(std::size_t{frame::width} * static_cast<std::size_t>(y),
                                                               frame::width);
        // Frame row 224 goes to output rows 448 and 449, the last two.
        std::uint8_t* first = out + stride * static_cast<std::size_t>(frame::row_repeat * y);
        levels_to_pixels(levels, palette::gray, format, first);
        // Copies row_bytes rather than stride, leaving any padding after a row untouched.
        for (int copy = 1; copy < frame::row_repeat; ++copy)
            std::copy_n(first, row_bytes, first + stride * static_cast<std::size_t>(copy));
    }
}

} // namespace planeview
