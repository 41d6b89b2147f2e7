/*
 * Turns a PNG into framed gray samples and serves such samples as rows. read_png_photo gathers the
 * whole file in memory, gets the decoder from its module and passes the decoded pixels to
 * frame_photo. Success gives framed_samples bytes, a failure an empty vector; framed_photo_rows
 * then takes the samples over and holds them for as long as its source lives.
 */
#include "render/png_photo.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "process/host_module.h"
#include "render/photo_frame.h"
#include "render/png_decoder.h"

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
        // A block not filled is taken as the end of the input, so input must not return short
        // reads before that.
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
        // at_ never passes the size, so the subtraction cannot wrap. The 57600 samples of a framed
        // photo give 225 rows, then false.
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

} // namespace

std::vector<std::uint8_t> read_png_photo(byte_input& input, std::string& problem)
{
    try {
        std::vector<std::uint8_t> bytes;
        if (!read_all(input, bytes)) {
            problem = "file too large: over " + std::to_string(png_most_file_bytes >> 20) + " MiB";
            return {};
        }
        // libpng is loaded with the PNG module, here, once a photo is to be read.
        const auto decode = reinterpret_cast<png_decode_function>(
            process::host_module_entry(png_module_file, png_module_entry, problem));
        if (!decode)
            return {};
        std::vector<std::uint8_t> decoded;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool alpha = false;
        if (!decode(bytes.data(), bytes.size(), decoded, width, height, alpha, problem))
            return {};
        // The layout sets the step through decoded, 4 bytes a pixel or 3, so it has to follow the
        // alpha flag the decoder set.
        const auto framed = frame_photo(width, height, alpha ? photo_layout::rgba8 : photo_layout::rgb8, decoded);
        return {framed.begin(), framed.end()};
    } catch (const std::bad_alloc&) {
        // The file's bytes and the framing buffers are allocated on this side of the module;
        // running out here becomes a reason like any other.
        problem = "out of memory";
        return {};
    }
}

std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples)
{
    return std::make_unique<held_rows>(std::move(samples));
}

} // namespace planeview
