// What the gdk-pixbuf loader's tests compare with: a file's --tall snapshot as planeview saves it, and a
// pixbuf's pixels, both as RGB rows of 640 x 3 bytes.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace planeview::pixbuf_testing {

using rgb_pixels = std::vector<std::uint8_t>;

// The bytes of a sample file.
std::string sample(const std::string& name);

// planeview --display=none --tall --save of file (its name ends in .vis), read back with libpng; empty
// (with a test failure) when the program ends with another status than status (1 for a short file,
// whose snapshot it saves all the same) or saves no snapshot.
rgb_pixels tall_snapshot(const std::string& file, const testing_support::temp_dir& dir, int status = 0);

// The pixels of pixbuf, an RGB pixbuf of 8 bits a channel without alpha (a failure otherwise).
rgb_pixels pixels_of(GdkPixbuf* pixbuf);

// Sets up the process for loading through gdk-pixbuf as an installed system would: the build's loaders
// cache (GDK_PIXBUF_MODULE_FILE) and a shared-mime-info database holding the media type of stream files
// beside the system's (XDG_DATA_DIRS), made in dir. Returns the reason when that cannot be done.
std::string use_build_loader(const testing_support::temp_dir& dir);

} // namespace planeview::pixbuf_testing
