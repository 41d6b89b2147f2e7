// The one door between the viewer and the host: the three console operations of the Z-100 (prepare the
// screen, show the picture, read a key), provided by one final class per host display (terminal,
// window, none).
#pragma once

#include <string>

#include "frame.h"

namespace planeview {

// The key codes that the viewer acts on: carriage return ends the run, and what a display reports when
// its input ends (the space bar: go on; closing: carriage return).
inline constexpr int carriage_return = 13;
inline constexpr int space_bar = 32;

class display {
public:
    virtual ~display() = default;

    // Clears the host screen once, before the first picture.
    virtual void prepare_screen() = 0;
    // Presents a picture read back from the video memory; it stays until the next call. file_name is
    // the name of the file it came from.
    virtual void show(const frame& picture, const std::string& file_name) = 0;
    // Waits for one key and returns its code, 0 to 255 (carriage_return for carriage return).
    virtual int read_key() = 0;
};

} // namespace planeview
