// The 225-row render loop of one picture: rows from a source, each enlarged, diffused and plotted into
// the video memory. The program, its tests, the benchmarks and the web core all draw through it.
#pragma once

#include <cstdint>
#include <span>

#include "machine/video_memory.h"
#include "render/row_render.h"

namespace planeview {

// The rows of one picture, 256 samples each, from the top.
class row_source {
public:
    virtual ~row_source() = default;
    // Fills row with the next row; false when the picture holds no further whole row.
    virtual bool next_row(std::span<std::uint8_t, row_samples> row) = 0;
};

// A raw image held in memory: 256 samples a row, no header; a partial last row is no row.
class raw_bytes_source final : public row_source {
public:
    explicit raw_bytes_source(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Starts a picture (cleared error rows) and draws its rows on screen rows 0 to 224 until the source
// ends. Returns the number of rows drawn: video_memory::height for a complete picture.
int render_picture(row_source& source, video_memory& memory);

} // namespace planeview
