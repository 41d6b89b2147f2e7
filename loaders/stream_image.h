// A stream file's picture for the image loaders that other programs load (gdk-pixbuf, Qt): bytes in
// pieces of any size, out the picture that planeview's --tall snapshot holds, 640 x 450 in the gray
// palette, every screen row twice. Memory stays constant whatever the input: the bytes are decoded as
// they come and only the samples of the picture's 225 rows are kept; later bytes are not looked at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/frame.h"
#include "machine/pixels.h"
#include "stream/decoder.h"
#include "stream/stream_format.h"

namespace planeview {

// Bytes that starts_like_stream looks at.
inline constexpr std::size_t stream_signature_size = 2;

// head starts as the media type image/x-vistrel says a stream file starts: the start marker '@', then a
// sample (0x00 to 0x3F) or one of the markers '@', 'A', 'B'. False for fewer than two bytes.
bool starts_like_stream(std::span<const std::uint8_t> head);

class stream_image {
public:
    static constexpr int width = frame::shown_width;
    static constexpr int height = frame::shown_height;

    // Decodes bytes, which follow those given before. Nothing is kept once the picture's rows are whole.
    void add(std::span<const std::uint8_t> bytes);

    // Whole rows of samples held so far, at most frame::height.
    int rows() const { return static_cast<int>(samples_held_ / stream::row_samples); }
    bool complete() const { return rows() == frame::height; }

    // Draws the whole rows held on a screen at power-up, as planeview draws the file, and writes the
    // screen as pixels of format in the gray palette: height rows of width pixels, each stride bytes
    // from the one before (stride >= width x bytes_per_pixel(format)). Rows not drawn stay as the
    // screen's power-up left them.
    void draw(pixel_format format, std::uint8_t* out, std::size_t stride) const;

private:
    static constexpr std::size_t picture_samples = std::size_t{stream::row_samples} * frame::height;

    stream::decoder decoder_;
    std::array<std::uint8_t, picture_samples> samples_{};
    std::size_t samples_held_ = 0;
};

} // namespace planeview
