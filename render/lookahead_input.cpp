/*
 * Keeps the bytes peek takes from the input and gives them out again before the rest, so peek has
 * to come before the first read.
 */
#include "render/lookahead_input.h"

#include <algorithm>

namespace planeview {

std::span<const std::uint8_t> lookahead_input::peek(std::size_t n)
{
    n = std::min(n, held_.size());
    // A longer second peek fetches just the missing bytes, and after a short read the input is not
    // asked again.
    if (held_count_ < n && !ended_) {
        const std::size_t wanted = n - held_count_;
        const std::size_t got = input_.read(std::span(held_).subspan(held_count_, wanted));
        held_count_ += got;
        ended_ = got < wanted;
    }
    return std::span(held_).first(std::min(n, held_count_));
}

std::size_t lookahead_input::read(std::span<std::uint8_t> out)
{
    const std::size_t from_held = std::min(out.size(), held_count_ - held_at_);
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(held_at_), from_held, out.begin());
    held_at_ += from_held;
    if (from_held == out.size() || ended_)
        return from_held;
    return from_held + input_.read(out.subspan(from_held));
}

} // namespace planeview
