#include "stream/decoder.h"

#include <algorithm>
#include <cstring>

#include "stream/stream_format.h"

namespace planeview::stream {
namespace {

// Bytes examined at once on the fast path; a chunk of plain samples is converted without branches.
constexpr std::size_t chunk = 32;
static_assert(chunk <= decoder::min_output, "a chunk of samples must fit the room of one byte");

bool all_samples(const std::uint8_t* p)
{
    std::uint8_t any = 0;
    for (std::size_t k = 0; k < chunk; ++k)
        any |= p[k];
    return (any & ~(first_control - 1)) == 0;
}

void scale_samples(const std::uint8_t* in, std::uint8_t* out)
{
    for (std::size_t k = 0; k < chunk; ++k)
        out[k] = to_raw(in[k]);
}

} // namespace

decode_result decoder::decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < in.size() && out.size() - o >= min_output) {
        if (in.size() - i >= chunk && all_samples(&in[i])) {
            scale_samples(&in[i], &out[o]);
            i += chunk;
            o += chunk;
            last_value_ = out[o - 1];
            continue;
        }
        // Byte by byte up to and including the next marker or run, then chunks again.
        const std::size_t end = std::min(in.size(), i + chunk);
        while (i < end && out.size() - o >= min_output) {
            const std::uint8_t c = in[i++];
            if (is_sample(c)) {
                last_value_ = to_raw(c);
                out[o++] = last_value_;
                continue;
            }
            if (is_run(c)) {
                const auto n = static_cast<std::size_t>(run_count(c));
                std::memset(&out[o], last_value_, n);
                o += n;
            }
            break;
        }
    }
    return {i, o};
}

} // namespace planeview::stream
