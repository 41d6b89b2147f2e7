// The decoder without vector code.
#define PLANEVIEW_DECODER_PORTABLE 1
#define planeview planeview_portable
#include "fuzz/decoder_variant.h"

namespace fuzzing {

variant_result decode_portable(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    return planeview::stream::decode_from(last, in, out);
}

} // namespace fuzzing
