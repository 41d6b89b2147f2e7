/*
 * Turns palette indices into sixel text: the palette first, then the picture in bands of six rows.
 * For each band the pixels are sorted into one bit mask per colour and column, and each colour
 * present is written as its own line over the same band. A level image takes the same path with
 * its levels as the indices.
 */
#include "hosts/terminal/sixel_image.h"

#include <algorithm>
#include <vector>

namespace planeview {

namespace {

constexpr int band_rows = 6;
constexpr char first_sixel = 63;  // '?': no bit set
// Runs shorter than this are cheaper written out.
constexpr int least_run = 4;

// Appends count copies of the sixel character c.
void put_run(std::string& out, char c, int count)
{
    // Three copies are as short written out as in the "!3" form; from four on the run form is
    // shorter.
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
    // Columns after the last set bit need no characters, since what follows moves to a new line or
    // back to the start.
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

// Adding 127 before the whole division rounds to the nearest: 128 gives 12927 / 255 = 50.
int sixel_percentage(int channel) { return (channel * 100 + 127) / 255; }

std::string sixel_image(const level_image& image, const std::array<rgb, 8>& colours)
{
    return sixel_indexed(image.levels, image.width, image.height, colours);
}

std::string sixel_indexed(std::span<const std::uint8_t> indices, int width, int height, std::span<const rgb> colours)
{
    const int colour_count = static_cast<int>(colours.size());
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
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

    const auto columns = static_cast<std::size_t>(width);
    // One row of width bytes per colour, so colour c at column x is bits[c * width + x]. The
    // indices address it directly and must be below colours.size().
    std::vector<std::uint8_t> bits(colours.size() * columns);  // per colour, per column: the band's six bits
    std::vector<bool> present(colours.size());
    for (int top = 0; top < height; top += band_rows) {
        std::fill(bits.begin(), bits.end(), 0);
        std::fill(present.begin(), present.end(), false);
        // The last band may be short: a height of 200 leaves two rows from top = 198, and the
        // missing rows' bits stay clear.
        const int rows = std::min(band_rows, height - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = &indices[static_cast<std::size_t>(top + r) * columns];
            for (std::size_t x = 0; x < columns; ++x) {
                // The top row is bit 0: a colour in the band's first and third rows gets 1 + 4 =
                // 5, written as character 68, 'D'.
                bits[row[x] * columns + x] |= static_cast<std::uint8_t>(1u << r);
                present[row[x]] = true;
            }
        }
        // Written before each band but the first, so that no empty band follows the picture.
        if (top > 0)
            out += '-';
        bool first = true;
        for (int c = 0; c < colour_count; ++c) {
            if (!present[static_cast<std::size_t>(c)])
                continue;
            // Back to the band's start, so that this colour is laid over the ones before it.
            if (!first)
                out += '$';
            first = false;
            out += '#';
            out += std::to_string(c);
            put_colour_line(out, &bits[static_cast<std::size_t>(c) * columns], width);
        }
    }
    out += "\033\\";
    return out;
}

} // namespace planeview
