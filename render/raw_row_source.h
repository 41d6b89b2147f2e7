// The rows of a raw image: 256 samples a row, no header; a partial last row is no row.
#pragma once

#include "render/byte_input.h"
#include "render/picture_render.h"

namespace planeview {

class raw_row_source final : public row_source {
public:
    explicit raw_row_source(byte_input& input) : input_(input) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override;

private:
    byte_input& input_;
};

} // namespace planeview
