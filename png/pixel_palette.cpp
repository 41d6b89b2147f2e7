/*
 * Finds the distinct colours of an image and rewrites each pixel as an index, in two passes. The
 * first collects colours in a hash table and stops once there are too many. Sorting then settles
 * each colour's index, so indices can be assigned only after that pass, and the second looks every
 * pixel up.
 */
#include "png/pixel_palette.h"

#include <algorithm>

namespace planeview {

namespace {

constexpr std::uint32_t empty_slot = 0xffffffff;  // no colour: colours take 24 bits

std::uint32_t key_of(const std::uint8_t* pixel, std::size_t channels)
{
    // Gray 0x24 becomes 0x242424, so both formats share one key whose numeric order is red, green,
    // blue.
    return channels == 1 ? std::uint32_t{pixel[0]} * 0x010101u
                         : std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
}

// An open-addressed set of colours with a byte of value each, four slots a colour at the most.
struct colour_table {
    explicit colour_table(std::size_t most)
    {
        // A power of two lets slot wrap with a mask; most = 256 gives 1024 slots. At least three
        // quarters stay empty, which guarantees that probing ends.
        std::size_t slots = 4;
        while (slots < 4 * most)
            slots *= 2;
        keys.assign(slots, empty_slot);
        values.assign(slots, 0);
    }

    // The slot of key: where it is, or the empty one where it goes.
    std::size_t slot(std::uint32_t key) const
    {
        const std::size_t mask = keys.size() - 1;
        std::size_t at = (key * 0x9e3779b1u) >> 7 & mask;
        while (keys[at] != key && keys[at] != empty_slot)
            at = (at + 1) & mask;
        return at;
    }

    std::vector<std::uint32_t> keys;
    std::vector<std::uint8_t> values;
};

} // namespace

bool find_palette(std::span<const std::uint8_t> pixels, pixel_format format, std::size_t most, palette_pixels& out)
{
    const std::size_t channels = bytes_per_pixel(format);
    const std::size_t count = pixels.size() / channels;
    colour_table table(most);
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = key_of(pixels.data() + i * channels, channels);
        const std::size_t at = table.slot(key);
        if (table.keys[at] == empty_slot) {
            // Tested only for a new colour, so repeats still pass once the table holds most
            // colours.
            if (found.size() == most)
                return false;
            table.keys[at] = key;
            found.push_back(key);
        }
    }
    std::sort(found.begin(), found.end());
    out.colours.clear();
    for (std::size_t k = 0; k < found.size(); ++k) {
        // The key is already present, so slot returns its own place; k is at most 255 and fits the
        // byte.
        table.values[table.slot(found[k])] = static_cast<std::uint8_t>(k);
        out.colours.push_back({static_cast<std::uint8_t>(found[k] >> 16), static_cast<std::uint8_t>(found[k] >> 8),
                               static_cast<std::uint8_t>(found[k])});
    }
    out.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        out.indices[i] = table.values[table.slot(key_of(pixels.data() + i * channels, channels))];
    return true;
}

} // namespace planeview
