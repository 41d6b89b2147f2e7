/*
 * Stamps font glyphs straight into a caller's RGB buffer and cuts a string into lines short enough
 * for it. The two functions share no state: a caller wraps first, then writes each line at its own
 * y. Neither allocates text, since the lines are views into the caller's string.
 */
#include "sheet/cell_text.h"

#include <algorithm>

#include "sheet/cell_font.h"

namespace planeview {

void write_text(std::span<std::uint8_t> pixels, int width, int x, int y, std::string_view text, std::size_t columns,
                rgb colour)
{
    // The height is not passed but follows from the buffer's size, so pixels must start at the
    // picture's first row. A width of 0 divides by 1 here, and the px test below then rejects
    // every pixel.
    const auto height = static_cast<int>(pixels.size() / 3 / static_cast<std::size_t>(std::max(width, 1)));
    const std::size_t shown = std::min(text.size(), columns);
    for (std::size_t i = 0; i < shown; ++i) {
        // Only the glyph's set bits are written, so whatever was there before shows through
        // between the strokes.
        const auto& glyph = glyph_of(text[i]);
        const int left = x + static_cast<int>(i) * glyph_box_width;
        for (int column = 0; column < glyph_width; ++column)
            for (int row = 0; row < glyph_height; ++row) {
                const int px = left + column;
                // The 7 glyph rows sit one row down in the 9-row box, leaving one blank row above
                // and one below.
                const int py = y + 1 + row;
                if (!(glyph[static_cast<std::size_t>(column)] >> row & 1) || px < 0 || py < 0 || px >= width ||
                    py >= height)
                    continue;
                std::uint8_t* at = &pixels[3 * (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                                static_cast<std::size_t>(px))];
                at[0] = colour.r;
                at[1] = colour.g;
                at[2] = colour.b;
            }
    }
}

// The views returned point into text, whose characters must outlive them. Words left after the
// last allowed line are dropped without a mark.
std::vector<std::string_view> wrap_words(std::string_view text, std::size_t columns, std::size_t lines)
{
    std::vector<std::string_view> out;
    const std::size_t width = std::max<std::size_t>(columns, 1);
    while (!text.empty() && out.size() < lines) {
        std::size_t take = std::min(text.size(), width);
        if (take < text.size()) {
            // Looks one character past the limit, so that a word ending exactly there stays whole:
            // "hello world" in 5 columns finds the space at 5 and gives "hello". A space at 0 is
            // not taken, since an empty line would result.
            const std::size_t space = text.substr(0, take + 1).rfind(' ');
            if (space != std::string_view::npos && space > 0)
                take = space;
        }
        out.push_back(text.substr(0, take));
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    return out;
}

} // namespace planeview
