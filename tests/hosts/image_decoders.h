// Decoders of what the terminal display sends, written from the protocols for the tests: the pictures
// as a terminal would show them, so that they can be compared with the frame.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/frame.h"

namespace decoded {

// An RGB picture; a pixel that nothing drew is empty (the terminal's background shows there).
struct picture {
    int width = 0, height = 0;
    std::vector<std::optional<planeview::rgb>> pixels;
    const std::optional<planeview::rgb>& at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

std::string from_base64(const std::string& text);

// A PNG file's pixels (palette expanded); throws std::runtime_error when libpng cannot read it.
picture from_png(const std::string& file);

// The kitty graphics commands in out: the keys of the first, and the payloads of all joined.
struct kitty_commands {
    std::map<std::string, std::string> keys;
    std::string payload;
    std::size_t count = 0;
    std::size_t longest_chunk = 0;
};
kitty_commands parse_kitty(const std::string& out);

// The sixel image in out, colours from percentages as p * 255 / 100 rounded; throws
// std::runtime_error on anything a sixel decoder would not take.
picture from_sixels(const std::string& out);

// The iTerm2 inline image in out: its arguments and its file.
struct iterm2_file {
    std::map<std::string, std::string> arguments;
    std::string file;
};
iterm2_file parse_iterm2(const std::string& out);

} // namespace decoded
