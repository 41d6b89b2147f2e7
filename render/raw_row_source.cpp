/*
 * Reads straight into row, so false can leave it partly overwritten.
 */
#include "render/raw_row_source.h"

namespace planeview {

bool raw_row_source::next_row(std::span<std::uint8_t, row_samples> row)
{
    return input_.read(row) == row.size();
}

} // namespace planeview
