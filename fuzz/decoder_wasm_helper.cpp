// The decoder with the WebAssembly build's helper, over a scalar form of its vector operations.
#include "fuzz/wasm_simd128_scalar.h"
#define PLANEVIEW_DECODER_WASM_NATIVE 1
#define planeview planeview_wasm_helper
#include "fuzz/decoder_variant.h"

namespace fuzzing {

variant_result decode_wasm_helper(std::uint8_t& last, std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    return planeview::stream::decode_from(last, in, out);
}

} // namespace fuzzing
