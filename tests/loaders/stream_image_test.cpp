// The loaders' picture of a stream file against the program's own drawing of it: the same screen,
// whatever pieces the bytes come in, every row twice; the start that the media type recognises.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loaders/stream_image.h"
#include "machine/frame.h"
#include "machine/pixels.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/row_source_factory.h"
#include "tests/support/run_program.h"

namespace planeview {
namespace {

std::vector<std::uint8_t> sample(const std::string& name)
{
    const std::string bytes = testing_support::read_file(std::string(SAMPLES_DIR "/") + name);
    return {bytes.begin(), bytes.end()};
}

// The screen as the program draws the file read as a stream, as gray8 pixels, every row twice.
std::vector<std::uint8_t> program_picture(const std::vector<std::uint8_t>& file)
{
    memory_input input(file);
    std::string problem;
    const auto source = make_row_source(input_kind::stream, input, problem);
    auto screen = std::make_unique<emulated_screen>();
    render_picture(*source, *screen);
    const frame picture = read_frame(screen->memory);
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> row(frame::width);
    for (int y = 0; y < frame::height; ++y) {
        levels_to_pixels(std::span(picture.levels).subspan(std::size_t{frame::width} * static_cast<std::size_t>(y),
                                                           frame::width),
                         palette::gray, pixel_format::gray8, row.data());
        for (int copy = 0; copy < frame::row_repeat; ++copy)
            pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
}

std::vector<std::uint8_t> loader_picture(const std::vector<std::uint8_t>& file, std::size_t piece)
{
    stream_image image;
    for (std::size_t at = 0; at < file.size(); at += piece)
        image.add(std::span(file).subspan(at, std::min(piece, file.size() - at)));
    std::vector<std::uint8_t> pixels(std::size_t{stream_image::width} * stream_image::height);
    image.draw(pixel_format::gray8, pixels.data(), stream_image::width);
    return pixels;
}

TEST(stream_image, draws_what_the_program_draws_in_pieces_of_any_size)
{
    for (const char* name : {"camera.vis", "camera-runs.vis", "astronaut.vis"}) {
        const auto file = sample(name);
        const auto expected = program_picture(file);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, file.size()})
            EXPECT_EQ(loader_picture(file, piece), expected) << name << " in pieces of " << piece;
    }
}

TEST(stream_image, short_files_and_what_follows_the_picture)
{
    auto file = sample("camera-runs.vis");
    stream_image whole;
    whole.add(file);
    ASSERT_TRUE(whole.complete());

    // Bytes after the 225th row change nothing, however many: a gigabyte is not waited for.
    auto longer = file;
    longer.insert(longer.end(), 100000, 0x3F);
    EXPECT_EQ(loader_picture(longer, 65536), program_picture(file));

    // A file cut within the picture: its whole rows, the rest as the program leaves it.
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 3));
    stream_image part;
    part.add(cut);
    EXPECT_GT(part.rows(), 0);
    EXPECT_LT(part.rows(), frame::height);
    EXPECT_EQ(loader_picture(cut, 100), program_picture(cut));

    // Control bytes alone: no row at all.
    stream_image none;
    none.add(std::vector<std::uint8_t>(50000, 0x43));
    EXPECT_EQ(none.rows(), 0);
}

TEST(stream_image, draws_into_rows_of_any_stride_and_format)
{
    stream_image image;
    image.add(sample("camera.vis"));
    const auto gray = loader_picture(sample("camera.vis"), 1 << 20);
    const std::size_t stride = std::size_t{stream_image::width} * 3 + 5;
    std::vector<std::uint8_t> rgb(stride * stream_image::height, 0xAA);
    image.draw(pixel_format::rgb8, rgb.data(), stride);
    for (int y = 0; y < stream_image::height; ++y) {
        for (int x = 0; x < stream_image::width; ++x) {
            const std::uint8_t g = gray[static_cast<std::size_t>(y) * stream_image::width + static_cast<std::size_t>(x)];
            const std::uint8_t* p = &rgb[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x)];
            ASSERT_TRUE(p[0] == g && p[1] == g && p[2] == g) << x << "," << y;
        }
        // The padding after each row is left alone.
        ASSERT_EQ(rgb[static_cast<std::size_t>(y) * stride + stride - 1], 0xAA) << y;
    }
}

TEST(stream_image, recognises_the_start_of_a_stream_file)
{
    const struct {
        std::vector<std::uint8_t> head;
        bool stream;
    } cases[] = {
        {{0x40, 0x41}, true},  {{0x40, 0x00}, true},  {{0x40, 0x3F}, true},  {{0x40, 0x40}, true},
        {{0x40, 0x42}, true},  {{0x40, 0x43}, false}, {{0x40, 0x80}, false}, {{0x41, 0x41}, false},
        {{0x40}, false},       {{}, false},           {{0x89, 'P'}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(starts_like_stream(c.head), c.stream) << testing::PrintToString(c.head);
}

} // namespace
} // namespace planeview
