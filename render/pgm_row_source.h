// The rows of a binary graymap (PGM, "P5") of our pictures' shape: width 256, maxval 255, one byte a
// sample. The header is checked first; the samples after it are the raw image's, as many rows as the
// header's height says and the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/byte_input.h"
#include "render/picture_render.h"

namespace planeview {

class pgm_row_source final : public row_source {
public:
    explicit pgm_row_source(byte_input& input) : input_(input) {}

    // Reads and checks the header before any row: empty when the rows can follow, else a short
    // reason ("width 255, not 256", "truncated header", "header longer than 4096 bytes", ...).
    std::string read_header();

    bool next_row(std::span<std::uint8_t, row_samples> row) override;

private:
    byte_input& input_;
    std::vector<std::uint8_t> read_ahead_;  // the bytes read with the header; samples after it
    std::size_t read_ahead_at_ = 0;
    std::uint64_t rows_left_ = 0;
};

} // namespace planeview
