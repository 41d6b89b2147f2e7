// The four WebAssembly SIMD operations the decoder's helper uses, one lane at a time, as WebAssembly
// defines them for its 128-bit vectors, so that the helper runs on this processor.
#pragma once

#include <cstdint>
#include <cstring>

struct v128_t {
    std::uint8_t lane[16];
};

inline v128_t wasm_v128_load(const void* p)
{
    v128_t v;
    std::memcpy(v.lane, p, sizeof v.lane);
    return v;
}

inline v128_t wasm_u8x16_splat(std::uint8_t x)
{
    v128_t v;
    std::memset(v.lane, x, sizeof v.lane);
    return v;
}

// All ones in a lane where a >= b, unsigned.
inline v128_t wasm_u8x16_ge(v128_t a, v128_t b)
{
    v128_t v;
    for (int k = 0; k < 16; ++k)
        v.lane[k] = a.lane[k] >= b.lane[k] ? 0xFF : 0;
    return v;
}

// Bit k: the top bit of lane k.
inline std::uint32_t wasm_i8x16_bitmask(v128_t a)
{
    std::uint32_t mask = 0;
    for (int k = 0; k < 16; ++k)
        mask |= static_cast<std::uint32_t>(a.lane[k] >> 7) << k;
    return mask;
}
