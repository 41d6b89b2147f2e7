#include "render/photo_frame.h"

#include <algorithm>
#include <cstddef>

namespace planeview {

namespace {

// The framed picture on the screen's grid: 768 x 450 positions (a sample covers 3 x 2 of them), of
// which columns 70 to 709 show the cut photo, 640 x 450.
constexpr int grid_height = 2 * photo_frame_height;
constexpr int cut_left = 70;
constexpr int cut_width = 640;
constexpr int cut_height = grid_height;

// A photo pixel's share of one framed sample along one axis.
struct share {
    std::size_t pixel;
    std::uint64_t weight;
};

// The shares of photo pixels 0 .. pixels - 1 that cover cut positions [from, to) along one axis, with
// the scale num / den (pixels * num / den >= cut, the photo covers the cut) and the excess split
// evenly on both sides. Positions are measured in units of 1 / (2 num) photo pixels, so that every
// edge, the centring's half included, is a whole number: cut position c lies at
// 2 den c + (pixels num - cut den).
void add_shares(std::vector<share>& out, int from, int to, std::uint64_t pixels, std::uint64_t num, std::uint64_t den,
                int cut)
{
    if (from >= to)
        return;
    const std::uint64_t origin = pixels * num - static_cast<std::uint64_t>(cut) * den;
    const std::uint64_t begin = 2 * den * static_cast<std::uint64_t>(from) + origin;
    const std::uint64_t end = 2 * den * static_cast<std::uint64_t>(to) + origin;
    const std::uint64_t unit = 2 * num;  // one photo pixel
    for (std::uint64_t p = begin / unit; p * unit < end && p < pixels; ++p) {
        const std::uint64_t lo = p * unit > begin ? p * unit : begin;
        const std::uint64_t hi = (p + 1) * unit < end ? (p + 1) * unit : end;
        out.push_back({static_cast<std::size_t>(p), hi - lo});
    }
}

} // namespace

std::vector<std::uint8_t> frame_photo(const std::uint8_t* gray, int width, int height)
{
    std::vector<std::uint8_t> framed(std::size_t{photo_frame_width} * photo_frame_height, 0);
    if (!gray || width < 1 || height < 1 || width > photo_most_side || height > photo_most_side)
        return framed;
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Scaled to cover the cut: the side that fits exactly sets the scale.
    const bool width_fits = cut_width * h >= cut_height * w;
    const std::uint64_t num = width_fits ? cut_width : cut_height;
    const std::uint64_t den = width_fits ? w : h;

    // Each sample's shares along each axis; the unshown columns have none, and count as black.
    std::vector<std::vector<share>> columns(photo_frame_width);
    for (int x = 0; x < photo_frame_width; ++x) {
        const int from = 3 * x < cut_left ? cut_left : 3 * x;
        const int to = 3 * x + 3 > cut_left + cut_width ? cut_left + cut_width : 3 * x + 3;
        add_shares(columns[static_cast<std::size_t>(x)], from - cut_left, to - cut_left, w, num, den, cut_width);
    }
    // A sample's whole area in the units of the shares: 3 positions across, 2 down, each 2 den long.
    const std::uint64_t area = 24 * den * den;

    std::vector<share> rows;
    std::vector<std::uint64_t> sums(photo_frame_width);
    for (int y = 0; y < photo_frame_height; ++y) {
        rows.clear();
        add_shares(rows, 2 * y, 2 * y + 2, h, num, den, cut_height);
        std::fill(sums.begin(), sums.end(), 0);
        for (const share& row : rows) {
            const std::uint8_t* line = gray + row.pixel * w;
            for (std::size_t x = 0; x < columns.size(); ++x) {
                std::uint64_t across = 0;
                for (const share& column : columns[x])
                    across += column.weight * line[column.pixel];
                sums[x] += row.weight * across;
            }
        }
        for (std::size_t x = 0; x < sums.size(); ++x)
            framed[static_cast<std::size_t>(y) * photo_frame_width + x] =
                static_cast<std::uint8_t>((sums[x] + area / 2) / area);
    }
    return framed;
}

} // namespace planeview
