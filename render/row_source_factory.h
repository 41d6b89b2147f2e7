// One picture's rows, read as its kind says. The program and the web page both open pictures here.
#pragma once

#include <memory>
#include <string>

#include "render/byte_input.h"
#include "render/input_kind.h"
#include "render/picture_render.h"

namespace planeview {

// The rows of input read as kind; they read from input, which must outlive them. Null, with problem
// saying why, when a graymap's header is refused, and for a photo: a photo is framed as it is decoded,
// before its rows are given (render/photo_input.h, in a library of its own, since it opens the
// decoders' modules).
std::unique_ptr<row_source> make_row_source(input_kind kind, byte_input& input, std::string& problem);

} // namespace planeview
