// Saves finished pictures as PNG files in one directory: DIR/NAME.png, NAME being the base name of the
// picture's file without its last extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/frame.h"
#include "names/file_names.h"
#include "snapshot/png_encoder.h"

namespace planeview {

struct snapshot_options {
    png_shape shape = png_shape::screen;
    bool replace = false;  // over an existing NAME.png, instead of NAME-2.png
};

// Writes bytes into target, created or emptied: the same file, so that a caller that holds it open (a
// thumbnailer's caller, which made it) reads what was written. On failure returns false with error
// holding "<target>: <reason>".
bool write_file_in_place(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& error);

class snapshot_writer {
public:
    snapshot_writer(std::string directory, palette colours, snapshot_options options = {}) :
        directory_(std::move(directory)), colours_(colours), options_(options) {}

    // Writes the picture atomically (a temporary file in the directory, then linked or renamed into
    // place). Without replace never over an existing file: if NAME.png exists, NAME-2.png, NAME-3.png,
    // ...; with replace the rename puts it in the place of NAME.png, which readers see whole, old or
    // new. The directory and its parents are created when missing. On failure returns false with error
    // holding "<file>: <reason>".
    bool save(const std::string& source_name, const frame& picture, std::string& error);

private:
    std::string directory_;
    palette colours_;
    snapshot_options options_;
    bool directory_ready_ = false;
    std::vector<std::uint8_t> encoded_;
};

} // namespace planeview
