/*
 * Copies from the front of a view and shrinks it, so an emptied view reads as 0 bytes.
 */
#include "render/memory_input.h"

#include <algorithm>

namespace planeview {

std::size_t memory_input::read(std::span<std::uint8_t> out)
{
    const std::size_t n = std::min(out.size(), bytes_.size());
    std::copy_n(bytes_.begin(), n, out.begin());
    bytes_ = bytes_.subspan(n);
    return n;
}

} // namespace planeview
