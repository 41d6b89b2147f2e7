// libpng's part of reading a PNG photo, kept in the module planeview-png.so and opened the first time
// a run reads one, so that other runs never load libpng. The module reads the file as it goes and
// hands the photo over a row at a time; the program frames it (render/png_photo.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "render/byte_input.h"

namespace planeview {

inline constexpr char png_module_file[] = "planeview-png.so";
inline constexpr char png_module_entry[] = "planeview_png_decode";

// Where the module puts a photo: its size first, then its rows from the top, 8-bit RGB, or RGBA when
// the file has transparency (alpha set then; the framing weighs it).
class png_photo_sink {
public:
    virtual ~png_photo_sink() = default;
    // Before any row; false refuses the photo, with the reason in problem.
    virtual bool begin(std::uint32_t width, std::uint32_t height, bool alpha, std::string& problem) = 0;
    virtual void add_row(std::span<const std::uint8_t> pixels) = 0;
    // Room for every row of an interlaced photo, whose rows are whole only after its last pass: bytes
    // long, held until the sink is gone. May wait for memory that other photos hold; throws
    // std::bad_alloc when there is none.
    virtual std::span<std::uint8_t> whole_photo(std::size_t bytes) = 0;
};

enum class png_decode_result {
    decoded,        // every row went to the sink
    refused,        // no PNG, damaged, too large, or refused by the sink: problem says why
    out_of_memory,  // an allocation failed: the photo may be read when less memory is in use
};

// Reads the PNG file from input into sink: refused for a file that is no PNG, is damaged, or is larger
// than png_most_file_bytes, png_most_pixels or the framing (photo_framer::fits) allows.
using png_decode_function = png_decode_result (*)(byte_input& input, png_photo_sink& sink, std::string& problem);

} // namespace planeview
