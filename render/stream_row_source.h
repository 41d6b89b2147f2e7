// The rows of a stream file, decoded as it is read by the converter's own decoder: the samples are the
// bytes that strip would write, cut into rows of 256. Memory stays constant whatever the file's size;
// the input is read only as far as the rows asked for need.
#pragma once

#include <array>

#include "render/byte_input.h"
#include "render/picture_render.h"
#include "stream/decoder.h"

namespace planeview {

class stream_row_source final : public row_source {
public:
    explicit stream_row_source(byte_input& input) : input_(input) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override;

private:
    // Decodes the next samples into decoded_; false when the input holds no more.
    bool decode_more();

    // Bytes read at once.
    static constexpr std::size_t block = 4096;
    // Room for the samples they decode to: four blocks, so that the decoder, which takes at most
    // room / min_output bytes before it looks at the room again, takes them in long spans (sixteen at
    // a time where it can), not a few at a time; it always has the room for one more byte.
    static constexpr std::size_t decoded_room = 4 * block;
    static_assert(decoded_room >= stream::decoder::min_output);

    byte_input& input_;
    stream::decoder decoder_;
    // A block of input and what it decoded to, each with the part not yet used.
    std::array<std::uint8_t, block> encoded_{};
    std::size_t encoded_at_ = 0;
    std::size_t encoded_end_ = 0;
    bool input_ended_ = false;
    std::array<std::uint8_t, decoded_room> decoded_{};
    std::size_t decoded_at_ = 0;
    std::size_t decoded_end_ = 0;
};

} // namespace planeview
