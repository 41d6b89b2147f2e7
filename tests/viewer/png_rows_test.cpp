// PNG photos read a row at a time frame to the very samples of the same pixels read whole by libpng's
// simplified reading, in every layout the transforms differ for: bit depths, palette, transparency by
// alpha or tRNS, gamma, interlacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <png.h>

#include "render/memory_input.h"
#include "render/photo_frame.h"
#include "render/photo_input.h"
#include "tests/snapshot/png_writer.h"

namespace planeview {
namespace {

using bytes = std::vector<std::uint8_t>;
using testing_png::layout;

// The file read whole into 8-bit RGB (RGBA with transparency), as photos were read before, and framed.
bytes framed_whole(const std::string& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    const photo_layout read_as = alpha ? photo_layout::rgba8 : photo_layout::rgb8;
    const auto framed = frame_photo(image.width, image.height, read_as, pixels);
    return {framed.begin(), framed.end()};
}

bytes framed_by_rows(const std::string& file, std::string& problem)
{
    memory_input input(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    return read_photo(photo_format::png, input, problem);
}

// Stored bytes that change along and across the rows, so that a pixel, a channel or a row out of
// place changes the samples.
void fill_pattern(std::uint32_t y, std::span<std::uint8_t> row)
{
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = static_cast<std::uint8_t>(x / 7 + y / 3 + ((x * 31 + y * 17) % 97) * ((x ^ y) & 1));
}

void fill_black(std::uint32_t, std::span<std::uint8_t> row) { std::fill(row.begin(), row.end(), 0); }

TEST(png_rows, frame_as_the_photo_read_whole_in_every_layout)
{
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> alphas;
    for (int i = 0; i < 16; ++i) {
        palette.insert(palette.end(), {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13),
                                       static_cast<std::uint8_t>(i * i)});
        alphas.push_back(static_cast<std::uint8_t>(255 - i * 16));
    }
    const struct {
        const char* what;
        std::uint32_t width, height;
        layout how;
    } cases[] = {
        {"large RGB", 6000, 4000, {.colour_type = 2, .bit_depth = 8}},
        {"RGB, taller than the screen", 1201, 1999, {.colour_type = 2, .bit_depth = 8}},
        {"RGBA", 2501, 1733, {.colour_type = 6, .bit_depth = 8}},
        {"gray", 1999, 1201, {.colour_type = 0, .bit_depth = 8}},
        {"gray and alpha", 1999, 1201, {.colour_type = 4, .bit_depth = 8}},
        {"16-bit RGB, linear by default", 1601, 1103, {.colour_type = 2, .bit_depth = 16}},
        {"16-bit gray and alpha, gamma 0.5", 1601, 1103, {.colour_type = 4, .bit_depth = 16, .gamma = 0.5}},
        {"RGB with gamma 1.0", 1601, 1103, {.colour_type = 2, .bit_depth = 8, .gamma = 1.0}},
        {"4-bit palette with alphas", 1601, 1103,
         {.colour_type = 3, .bit_depth = 4, .palette = palette, .alphas = alphas}},
        {"2-bit gray with a transparent value", 1601, 1103, {.colour_type = 0, .bit_depth = 2, .clear = {2}}},
        {"RGB with a transparent colour", 1601, 1103, {.colour_type = 2, .bit_depth = 8, .clear = {10, 20, 30}}},
        {"interlaced RGBA", 1603, 1107, {.colour_type = 6, .bit_depth = 8, .interlaced = true}},
        {"interlaced 1-bit gray", 1603, 1107, {.colour_type = 0, .bit_depth = 1, .interlaced = true}},
        {"interlaced 16-bit RGB", 1603, 1107, {.colour_type = 2, .bit_depth = 16, .interlaced = true}},
        {"interlaced 16-bit RGBA with gamma", 1603, 1107,
         {.colour_type = 6, .bit_depth = 16, .interlaced = true, .gamma = 0.6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = testing_png::write_png(c.width, c.height, c.how, fill_pattern);
        // The same pixels not interlaced: libpng's simplified reading gives an interlaced 16-bit file
        // other pixels than the same image not interlaced (by rows, the two are alike).
        layout flat = c.how;
        flat.interlaced = false;
        const bytes expected =
            framed_whole(c.how.interlaced ? testing_png::write_png(c.width, c.height, flat, fill_pattern) : file);
        ASSERT_EQ(framed_samples, expected.size());
        std::string problem;
        const bytes framed = framed_by_rows(file, problem);
        ASSERT_EQ(framed_samples, framed.size()) << problem;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < framed.size(); ++i)
            differing += framed[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(0U, differing) << "samples differ from the whole photo's";
    }
}

TEST(png_rows, a_damaged_or_oversized_photo_is_refused_with_the_reason)
{
    const std::string whole = testing_png::write_png(640, 450, {.colour_type = 2, .bit_depth = 8}, fill_pattern);
    const std::string interlaced =
        testing_png::write_png(640, 450, {.colour_type = 2, .bit_depth = 8, .interlaced = true}, fill_pattern);
    std::string bad_filter = whole;
    bad_filter[whole.size() / 2] = static_cast<char>(bad_filter[whole.size() / 2] ^ 0x55);
    const struct {
        const char* what;
        std::string file;
        const char* reason;  // part of the problem
    } cases[] = {
        {"cut in its rows", whole.substr(0, whole.size() * 2 / 3), "file cut short"},
        {"interlaced, cut in its last pass", interlaced.substr(0, interlaced.size() - 100), ""},
        {"damaged in its rows", bad_filter, ""},
        {"too many pixels", testing_png::write_png(65535, 2049, {.colour_type = 0, .bit_depth = 1}, fill_black),
         "image too large: 65535 x 2049"},
    };
    for (const auto& c : cases) {
        std::string problem;
        bool out_of_memory = true;
        memory_input input(std::span(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()));
        EXPECT_TRUE(read_photo(photo_format::png, input, problem, &out_of_memory).empty()) << c.what;
        EXPECT_NE(std::string::npos, problem.find(c.reason)) << c.what << ": " << problem;
        EXPECT_FALSE(problem.empty()) << c.what;
        EXPECT_FALSE(out_of_memory) << c.what;
    }
}

// A PNG's signature and header, then a chunk of 2 GiB less a byte, of zeros: a file that never ends
// within the limit on a photo's bytes.
class endless_png final : public byte_input {
public:
    explicit endless_png(const std::string& png)
        : head_(png.substr(0, 33) + std::string("\x7f\xff\xff\xff" "zzzz", 8)) {}
    std::size_t read(std::span<std::uint8_t> out) override
    {
        for (std::uint8_t& byte : out)
            byte = at_ < head_.size() ? static_cast<std::uint8_t>(head_[at_++]) : 0;
        return out.size();
    }

private:
    std::string head_;
    std::size_t at_ = 0;
};

TEST(png_rows, a_file_is_read_up_to_the_limit_on_its_bytes)
{
    endless_png input(testing_png::write_png(640, 450, {.colour_type = 2, .bit_depth = 8}, fill_pattern));
    std::string problem;
    EXPECT_TRUE(read_photo(photo_format::png, input, problem).empty());
    EXPECT_EQ("file too large: over 256 MiB", problem);
}

} // namespace
} // namespace planeview
