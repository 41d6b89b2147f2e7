// libpng's part of reading a PNG photo, kept in the module planeview-png.so and opened the first time
// a run reads one, so that other runs never load libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace planeview {

inline constexpr char png_module_file[] = "planeview-png.so";
inline constexpr char png_module_entry[] = "planeview_png_decode";

// Decodes the PNG file of size bytes at bytes into pixels, 8-bit RGB, or RGBA when the file has
// transparency (alpha set then; the framing weighs it), and its size; false, with the reason in problem,
// for a file that is no PNG, is damaged, or is larger than png_most_pixels or the framing
// (photo_framer::fits) allows.
using png_decode_function = bool (*)(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& pixels,
                                     std::uint32_t& width, std::uint32_t& height, bool& alpha, std::string& problem);

} // namespace planeview
