/*
 * Parses a graymap's header out of chunks read ahead, then gives its rows. read_header has to
 * succeed before next_row: it sets where the samples start in read_ahead_ and how many rows may
 * follow, which is 0 until then. Rows use up the bytes left over from the header first, then come
 * straight from the input.
 */
#include "render/pgm_row_source.h"

#include <algorithm>

#include "pgm/pgm_header.h"

namespace planeview {

std::string pgm_row_source::read_header()
{
    // A chunk at a time, parsed again as it grows, until the header is whole.
    constexpr std::size_t chunk = 512;
    for (;;) {
        const std::size_t before = read_ahead_.size();
        read_ahead_.resize(before + chunk);
        const std::size_t got = input_.read(std::span(read_ahead_).subspan(before));
        read_ahead_.resize(before + got);
        const pgm::parse_result header = pgm::parse_header(read_ahead_);
        switch (header.status) {
        case pgm::parse_status::bad:
            return header.problem;
        case pgm::parse_status::incomplete:
            // A chunk not filled means the input is over, so more reading cannot complete the
            // header.
            if (got < chunk)
                return "truncated header";
            continue;  // the parser refuses a header longer than pgm::most_header_bytes
        case pgm::parse_status::complete:
            if (std::string problem = pgm::picture_problem(header.fields); !problem.empty())
                return problem;
            read_ahead_at_ = header.fields.size;
            rows_left_ = header.fields.height;
            return {};
        }
    }
}

bool pgm_row_source::next_row(std::span<std::uint8_t, row_samples> row)
{
    if (rows_left_ == 0)
        return false;
    --rows_left_;
    // A row can straddle both sources: after a 15-byte header in a 512-byte chunk 497 samples are
    // held, so the second row takes 241 from here and 15 from the input.
    const std::size_t held = std::min(row.size(), read_ahead_.size() - read_ahead_at_);
    std::copy_n(read_ahead_.begin() + static_cast<std::ptrdiff_t>(read_ahead_at_), held, row.begin());
    read_ahead_at_ += held;
    return held == row.size() || input_.read(row.subspan(held)) == row.size() - held;
}

} // namespace planeview
