/*
 * Encodes the image band by band in two passes: the first sorts the pixels of up to six rows into
 * one bit mask per colour and column, the second writes a line for each colour found. A level
 * serves directly as colour number, as row of the masks and as index of the flags, so it must be 0
 * to 7.
 */
#include "hosts/terminal/sixel_image.h"

#include <algorithm>
#include <vector>

namespace planeview {

namespace {

constexpr int band_rows = 6;
constexpr int colour_count = 8;
constexpr char first_sixel = 63;  // '?': no bit set
// Runs shorter than this are cheaper written out.
constexpr int least_run = 4;

// Appends count copies of the sixel character c.
void put_run(std::string& out, char c, int count)
{
    // Three copies cost the same either way ("!3~" or "~~~"); from four on the run is shorter.
    if (count >= least_run) {
        out += '!';
        out += std::to_string(count);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(count), c);
    }
}

// One colour's line of a band: the bits of each column up to the last one set, in runs.
void put_colour_line(std::string& out, const std::uint8_t* bits, int width)
{
    // Empty columns at the right need no characters, as the line may stop early. Masks 1 1 1 1 3 0
    // 0 give end = 5 and the text "!4@B".
    int end = width;
    while (end > 0 && bits[end - 1] == 0)
        --end;
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x])
            ++run;
        put_run(out, static_cast<char>(first_sixel + bits[x]), run);
        x += run;
    }
}

} // namespace

// Adding 127, half of 255, before the division rounds to the nearest: 73 gives 7427 / 255 = 29,
// where plain division would give 28.
int sixel_percentage(int channel) { return (channel * 100 + 127) / 255; }

std::string sixel_image(const level_image& image, const std::array<rgb, 8>& colours)
{
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
    for (int c = 0; c < colour_count; ++c) {
        const rgb& colour = colours[static_cast<std::size_t>(c)];
        out += '#';
        out += std::to_string(c);
        out += ";2";
        for (const int channel : {colour.r, colour.g, colour.b}) {
            out += ';';
            out += std::to_string(sixel_percentage(channel));
        }
    }

    const auto width = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> bits(colour_count * width);  // per colour, per column: the band's six bits
    for (int top = 0; top < image.height; top += band_rows) {
        std::fill(bits.begin(), bits.end(), 0);
        bool present[colour_count] = {};
        // The last band may be short: a height of 100 leaves 4 rows from top = 96, and the masks'
        // two high bits stay clear.
        const int rows = std::min(band_rows, image.height - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* levels = &image.levels[static_cast<std::size_t>(top + r) * width];
            for (std::size_t x = 0; x < width; ++x) {
                // Each pixel sets its bit in one colour's mask only, so the colour lines of a band
                // can be laid over each other without one overwriting another.
                bits[levels[x] * width + x] |= static_cast<std::uint8_t>(1u << r);
                present[levels[x]] = true;
            }
        }
        // Written before each band but the first, so that none follows the last band.
        if (top > 0)
            out += '-';
        bool first = true;
        for (int c = 0; c < colour_count; ++c) {
            if (!present[c])
                continue;
            if (!first)
                out += '$';
            first = false;
            out += '#';
            out += std::to_string(c);
            put_colour_line(out, &bits[static_cast<std::size_t>(c) * width], image.width);
        }
    }
    out += "\033\\";
    return out;
}

} // namespace planeview
