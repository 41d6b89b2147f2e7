// The decoders' part of reading a photo: each format's library (libpng, libjpeg-turbo, libwebp) is
// called only from a module of its own (planeview-png.so, planeview-jpeg.so, planeview-webp.so), opened
// the first time a run reads such a photo, so that other runs never load the library. A module reads
// the file as it goes and hands the photo over a row at a time through one sink; the program frames it
// (render/photo_input.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>

#include "render/byte_input.h"
#include "render/input_kind.h"
#include "render/photo_frame.h"

namespace planeview {

// The photo formats read, each through its module.
enum class photo_format { png, jpeg, webp };

// The format of a photo kind (is_photo).
constexpr photo_format photo_format_of(input_kind kind)
{
    return kind == input_kind::jpeg ? photo_format::jpeg : kind == input_kind::webp ? photo_format::webp : photo_format::png;
}

struct photo_module {
    const char* name;   // of the format, for messages: "PNG", "JPEG", "WebP"
    const char* file;   // the module
    const char* entry;  // its one exported symbol, a photo_decode_function
};

constexpr photo_module module_of(photo_format format)
{
    switch (format) {
    case photo_format::jpeg:
        return {"JPEG", "planeview-jpeg.so", "planeview_jpeg_decode"};
    case photo_format::webp:
        return {"WebP", "planeview-webp.so", "planeview_webp_decode"};
    case photo_format::png:
        break;
    }
    return {"PNG", "planeview-png.so", "planeview_png_decode"};
}

// Limits on what a photo may be in any format: the file's bytes, and its pixels (a photo that must be
// held whole, as an interlaced PNG, a turned JPEG or any WebP is, takes three bytes a pixel, four with
// transparency). A phone's or a camera's photo is far below both.
inline constexpr std::size_t photo_most_file_bytes = std::size_t{1} << 28;
inline constexpr std::uint64_t photo_most_pixels = std::uint64_t{1} << 27;

// Where a module puts a photo: its size and layout first, then its rows from the top, 8 bits a channel
// (alpha unassociated; the framing weighs it).
class photo_sink {
public:
    virtual ~photo_sink() = default;
    // Before any row; false refuses the photo, with the reason in problem.
    virtual bool begin(std::uint32_t width, std::uint32_t height, photo_layout layout, std::string& problem) = 0;
    virtual void add_row(std::span<const std::uint8_t> pixels) = 0;
    // Room for a photo whose rows are whole only at its end (an interlaced PNG's last pass, a WebP) or
    // come in another order (a JPEG to be turned): bytes long, held until the sink is gone. May wait for
    // memory that other photos hold; throws std::bad_alloc when there is none.
    virtual std::span<std::uint8_t> whole_photo(std::size_t bytes) = 0;
};

enum class photo_decode_result {
    decoded,        // every row went to the sink
    refused,        // not of the format, damaged, too large, or refused by the sink: problem says why
    out_of_memory,  // an allocation failed: the photo may be read when less memory is in use
};

// Reads the photo file from input into sink: refused for a file that is not of the module's format, is
// damaged, or is larger than photo_most_file_bytes, photo_most_pixels or the framing
// (photo_framer::fits) allows.
using photo_decode_function = photo_decode_result (*)(byte_input& input, photo_sink& sink, std::string& problem);

// A module's entry runs its decoding through this, so that no exception leaves the module: memory that
// runs out is an outcome of its own, anything else thrown a refusal.
template <typename Decode>
photo_decode_result decode_within_module(std::string& problem, Decode&& decode) noexcept
{
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
        return photo_decode_result::out_of_memory;
    } catch (const std::exception&) {
        problem = "cannot be read";
        return photo_decode_result::refused;
    }
}

// The reason for a photo of width x height that is over the limits, or empty when it is within them.
inline std::string photo_size_problem(std::uint32_t width, std::uint32_t height)
{
    if (std::uint64_t{width} * height <= photo_most_pixels && photo_framer::fits(width, height))
        return {};
    return "image too large: " + std::to_string(width) + " x " + std::to_string(height);
}

// The reason for a file that goes on past photo_most_file_bytes.
inline constexpr char photo_file_problem[] = "file too large: over 256 MiB";
static_assert(photo_most_file_bytes == std::size_t{256} << 20);

} // namespace planeview
