// The WebP module's entry: libwebp's incremental decoder over the input, lossless and lossy, behind the
// one symbol the module exports. libwebp decodes into the whole photo, which the sink holds; the rows
// go to the sink once it is decoded. Decoded with libwebp's default options, as ImageMagick decodes it.
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <webp/decode.h>

#include "render/photo_decoder.h"

namespace {

using planeview::photo_decode_result;

// Bytes asked of the input at a time.
constexpr std::size_t input_chunk = std::size_t{64} * 1024;
// The header's bytes looked at before decoding: the RIFF header and the first chunk's header (VP8X
// says whether there is alpha or animation there, VP8 and VP8L in their own few bytes).
constexpr std::size_t header_bytes = 64;

struct decoder_deleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

// The input, a chunk at a time, counted against the limit on a photo file's bytes.
class counted_input {
public:
    explicit counted_input(planeview::byte_input& input) : input_(input) {}

    // The next bytes into out; empty at the input's end. False, with problem, past the limit.
    bool next(std::vector<std::uint8_t>& out, std::size_t most, std::string& problem)
    {
        out.resize(most);
        out.resize(input_.read(out));
        total_ += out.size();
        if (total_ <= planeview::photo_most_file_bytes)
            return true;
        problem = planeview::photo_file_problem;
        return false;
    }

private:
    planeview::byte_input& input_;
    std::size_t total_ = 0;
};

photo_decode_result status_failure(VP8StatusCode status, std::string& problem)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        problem = "out of memory";
        return photo_decode_result::out_of_memory;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        problem = "unsupported WebP feature";
        break;
    case VP8_STATUS_NOT_ENOUGH_DATA:
        problem = "file cut short";
        break;
    default:
        problem = "damaged WebP data";
        break;
    }
    return photo_decode_result::refused;
}

photo_decode_result decode(planeview::byte_input& source, planeview::photo_sink& sink, std::string& problem)
{
    counted_input input(source);
    std::vector<std::uint8_t> head;
    if (!input.next(head, header_bytes, problem))
        return photo_decode_result::refused;
    WebPBitstreamFeatures features{};
    const VP8StatusCode found = WebPGetFeatures(head.data(), head.size(), &features);
    if (found != VP8_STATUS_OK)
        return status_failure(found, problem);
    if (features.has_animation) {
        problem = "an animated WebP, which is not read";
        return photo_decode_result::refused;
    }
    const auto width = static_cast<std::uint32_t>(features.width);
    const auto height = static_cast<std::uint32_t>(features.height);
    problem = planeview::photo_size_problem(width, height);
    if (!problem.empty())
        return photo_decode_result::refused;
    const bool alpha = features.has_alpha != 0;
    const std::size_t row_bytes = std::size_t{width} * (alpha ? 4 : 3);
    if (!sink.begin(width, height, alpha ? planeview::photo_layout::rgba8 : planeview::photo_layout::rgb8, problem))
        return photo_decode_result::refused;

    const std::span<std::uint8_t> whole = sink.whole_photo(row_bytes * height);
    const std::unique_ptr<WebPIDecoder, decoder_deleter> decoder(
        WebPINewRGB(alpha ? MODE_RGBA : MODE_RGB, whole.data(), whole.size(), static_cast<int>(row_bytes)));
    if (!decoder)
        throw std::bad_alloc();
    std::vector<std::uint8_t> chunk = std::move(head);
    for (;;) {
        if (chunk.empty())
            return status_failure(VP8_STATUS_NOT_ENOUGH_DATA, problem);
        const VP8StatusCode status = WebPIAppend(decoder.get(), chunk.data(), chunk.size());
        if (status == VP8_STATUS_OK)
            break;
        if (status != VP8_STATUS_SUSPENDED)
            return status_failure(status, problem);
        if (!input.next(chunk, input_chunk, problem))
            return photo_decode_result::refused;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        sink.add_row(whole.subspan(y * row_bytes, row_bytes));
    return photo_decode_result::decoded;
}

} // namespace

extern "C" __attribute__((visibility("default"))) photo_decode_result
planeview_webp_decode(planeview::byte_input& input, planeview::photo_sink& sink, std::string& problem)
{
    static_assert(std::is_same_v<decltype(&planeview_webp_decode), planeview::photo_decode_function>);
    return planeview::decode_within_module(problem, [&] { return decode(input, sink, problem); });
}
