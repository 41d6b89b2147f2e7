/*
 * Reads encoded input in blocks, decodes each into a buffer and copies that out in rows of 256
 * samples, so a row may span several decodes and one decode may fill several rows.
 */
#include "render/stream_row_source.h"

#include <algorithm>

namespace planeview {

bool stream_row_source::decode_more()
{
    decoded_at_ = 0;
    decoded_end_ = 0;
    for (;;) {
        if (encoded_at_ == encoded_end_) {
            if (input_ended_)
                return false;
            encoded_end_ = input_.read(encoded_);
            encoded_at_ = 0;
            // A short read counts as the end of input, so no further read follows once its bytes
            // are decoded.
            input_ended_ = encoded_end_ < encoded_.size();
            if (encoded_end_ == 0)
                return false;
        }
        // With min_output of room the decoder takes at least one byte; control bytes give no sample.
        const auto [consumed, produced] = decoder_.decode(
            std::span(encoded_).subspan(encoded_at_, encoded_end_ - encoded_at_), decoded_);
        encoded_at_ += consumed;
        decoded_end_ = produced;
        if (produced > 0)
            return true;
    }
}

bool stream_row_source::next_row(std::span<std::uint8_t, row_samples> row)
{
    std::size_t filled = 0;
    while (filled < row.size()) {
        // Input that ends inside a row gives false, with the samples already copied left in row.
        if (decoded_at_ == decoded_end_ && !decode_more())
            return false;
        const std::size_t n = std::min(row.size() - filled, decoded_end_ - decoded_at_);
        std::copy_n(decoded_.begin() + static_cast<std::ptrdiff_t>(decoded_at_), n,
                    row.begin() + static_cast<std::ptrdiff_t>(filled));
        decoded_at_ += n;
        filled += n;
    }
    return true;
}

} // namespace planeview
