// find_picture SCREENSHOT.png PICTURE.png X Y TOLERANCE
// Checks that a screenshot shows a picture with its top left corner at (X, Y), every channel of every
// pixel within TOLERANCE (0 to 255; 0: exact) of the picture's. Status 0 when it does. Otherwise status
// 1 and a line saying how many pixels differ there, and where in the screenshot the picture is found
// within the tolerance (a picture drawn in the wrong place), or that it is found nowhere (a picture
// that is wrong or missing). Status 2 for wrong arguments or an unreadable PNG.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/snapshot/png_reader.h"

namespace {

using planeview::testing_png::image;

// 8 bits a channel, RGB or gray, whatever the file stores.
image read_picture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        return planeview::testing_png::decode_png(bytes);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(path + ": not a readable PNG");
    }
}

// Channel c (0 to 2) of a pixel; a gray image has the one value in all three.
int channel(const image& picture, int x, int y, int c)
{
    const std::uint8_t* pixel = picture.at(x, y);
    return picture.channels >= 3 ? pixel[c] : pixel[0];
}

int pixel_difference(const image& shot, int sx, int sy, const image& picture, int x, int y)
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(channel(shot, sx, sy, c) - channel(picture, x, y, c)));
    return largest;
}

struct difference {
    long pixels = 0;   // beyond the tolerance
    int largest = 0;
    int first_x = -1;  // the first of them, in picture coordinates
    int first_y = -1;
};

difference compare_at(const image& shot, const image& picture, int ox, int oy, int tolerance)
{
    difference d;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int off = pixel_difference(shot, ox + x, oy + y, picture, x, y);
            d.largest = std::max(d.largest, off);
            if (off > tolerance && d.pixels++ == 0) {
                d.first_x = x;
                d.first_y = y;
            }
        }
    return d;
}

// Whether the picture matches at (ox, oy): a spread of probe pixels first, so that most places fail
// after a few comparisons, then every pixel.
bool matches_at(const image& shot, const image& picture, int ox, int oy, int tolerance,
                const std::vector<std::pair<int, int>>& probes)
{
    for (const auto& [x, y] : probes)
        if (pixel_difference(shot, ox + x, oy + y, picture, x, y) > tolerance)
            return false;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (pixel_difference(shot, ox + x, oy + y, picture, x, y) > tolerance)
                return false;
    return true;
}

// A whole number of at least 0 from the command line, or -1.
int number(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= 1000000 ? static_cast<int>(value) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: find_picture SCREENSHOT.png PICTURE.png X Y TOLERANCE\n");
        return 2;
    }
    image shot;
    image picture;
    try {
        shot = read_picture(argv[1]);
        picture = read_picture(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "find_picture: %s\n", error.what());
        return 2;
    }
    const int ox = number(argv[3]);
    const int oy = number(argv[4]);
    const int tolerance = number(argv[5]);
    if (ox < 0 || oy < 0 || tolerance < 0) {
        std::fprintf(stderr, "find_picture: X, Y and TOLERANCE are whole numbers of 0 or more\n");
        return 2;
    }
    const int width = picture.width;
    const int height = picture.height;
    const int room_x = shot.width - width;
    const int room_y = shot.height - height;

    if (ox <= room_x && oy <= room_y) {
        const difference d = compare_at(shot, picture, ox, oy, tolerance);
        if (d.pixels == 0)
            return 0;
        std::printf("at +%d+%d %ld of %d pixels differ by more than %d (by up to %d; the first at %d,%d of the "
                    "picture);",
                    ox, oy, d.pixels, width * height, tolerance, d.largest, d.first_x, d.first_y);
    } else {
        std::printf("a %dx%d picture at +%d+%d does not fit in the %dx%d screenshot;", width, height, ox, oy,
                    shot.width, shot.height);
    }

    std::vector<std::pair<int, int>> probes;
    for (int i = 1; i <= 64; ++i)
        probes.emplace_back(static_cast<int>((i * 7919L) % width), static_cast<int>((i * 104729L) % height));
    for (int y = 0; y <= room_y; ++y)
        for (int x = 0; x <= room_x; ++x)
            if (matches_at(shot, picture, x, y, tolerance, probes)) {
                std::printf(" the picture is at +%d+%d instead\n", x, y);
                return 1;
            }
    std::printf(" it is nowhere in the %dx%d screenshot\n", shot.width, shot.height);
    return 1;
}
