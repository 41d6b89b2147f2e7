#include "render/png_photo.h"

#include <algorithm>
#include <new>
#include <string_view>

#include <png.h>

#include "render/photo_frame.h"

namespace planeview {

namespace {

// Every byte of input, up to png_most_file_bytes; false when it holds more.
bool read_all(byte_input& input, std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t block = 1 << 16;
    for (;;) {
        const std::size_t at = bytes.size();
        if (at > png_most_file_bytes)
            return false;
        bytes.resize(at + block);
        const std::size_t got = input.read(std::span(bytes).subspan(at));
        bytes.resize(at + got);
        if (got < block)
            return true;
    }
}

// The rows of samples held in memory.
class held_rows final : public row_source {
public:
    explicit held_rows(std::vector<std::uint8_t> samples) : samples_(std::move(samples)) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override
    {
        if (samples_.size() - at_ < row.size())
            return false;
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), row.size(), row.begin());
        at_ += row.size();
        return true;
    }

private:
    std::vector<std::uint8_t> samples_;
    std::size_t at_ = 0;
};

// Releases libpng's state on every way out.
struct image_holder {
    png_image image{};
    image_holder() { image.version = PNG_IMAGE_VERSION; }
    ~image_holder() { png_image_free(&image); }
    image_holder(const image_holder&) = delete;
    image_holder& operator=(const image_holder&) = delete;
};

} // namespace

std::vector<std::uint8_t> read_png_photo(byte_input& input, std::string& problem)
{
    try {
        std::vector<std::uint8_t> bytes;
        if (!read_all(input, bytes)) {
            problem = "file too large: over " + std::to_string(png_most_file_bytes >> 20) + " MiB";
            return {};
        }
        image_holder holder;
        png_image& image = holder.image;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            problem = image.message;
            return {};
        }
        const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
        if (pixels > png_most_pixels || !photo_framer::fits(image.width, image.height)) {
            problem = "image too large: " + std::to_string(image.width) + " x " + std::to_string(image.height);
            return {};
        }
        // Transparency is left to the framing, as the page's photos leave it, so that both darken a
        // pixel by its alpha alike (libpng would compose over black in linear light, brighter).
        const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) {
            problem = image.message;
            return {};
        }
        const auto framed =
            frame_photo(image.width, image.height, alpha ? photo_layout::rgba8 : photo_layout::rgb8, decoded);
        return {framed.begin(), framed.end()};
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
        return {};
    }
}

std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples)
{
    return std::make_unique<held_rows>(std::move(samples));
}

} // namespace planeview
