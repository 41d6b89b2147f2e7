#include "stream/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "stream/stream_format.h"

// PLANEVIEW_DECODER_PORTABLE: the byte loops alone, as a processor without vectors runs them;
// PLANEVIEW_DECODER_WASM_NATIVE: the WebAssembly helper on another processor, its vector operations
// defined by the file that includes this one. Both are built so only to be compared with the others.
#if defined(PLANEVIEW_DECODER_PORTABLE)
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define PLANEVIEW_DECODER_WASM 1
#elif defined(PLANEVIEW_DECODER_WASM_NATIVE)
#define PLANEVIEW_DECODER_WASM 1
#elif defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLANEVIEW_DECODER_SSSE3 1
#endif

namespace planeview::stream {
namespace {

// Bytes examined at once on the fast path; a chunk of plain samples is converted without branches.
constexpr std::size_t chunk = 32;
static_assert(chunk <= decoder::min_output, "a chunk of samples must fit the room of one byte");

// The byte loops store this many bytes for every input byte, whatever the byte gives, and advance the
// output by what it gives; a longer run stores more (its count is then a whole number of stores).
constexpr std::size_t store = 16;
static_assert(store <= decoder::min_output && max_run % store == 0, "runs longer than a store are whole stores");

// What one input byte gives: the number of output bytes, and for each sample value a store filled
// with its raw value, which a run after it repeats.
struct byte_tables {
    std::array<std::uint8_t, 256> length{};
    alignas(store) std::array<std::array<std::uint8_t, store>, first_control> fill{};
};

constexpr byte_tables make_tables()
{
    byte_tables t;
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<std::uint8_t>(c);
        t.length[b] = static_cast<std::uint8_t>(is_sample(b) ? 1 : is_run(b) ? run_count(b) : 0);
    }
    for (int c = 0; c < first_control; ++c)
        t.fill[static_cast<std::size_t>(c)].fill(to_raw(static_cast<std::uint8_t>(c)));
    return t;
}

constexpr byte_tables tables = make_tables();

// Bit k set when p[k] is not a sample, for the chunk at p.
std::uint32_t non_samples(const std::uint8_t* p)
{
#if PLANEVIEW_DECODER_SSSE3 && defined(__SSE2__)
    // A saturating add of 0x40 sets the top bit of exactly the bytes from 0x40 up.
    const __m128i lift = _mm_set1_epi8(static_cast<char>(first_control));
    const __m128i low = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lift);
    const __m128i high = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), lift);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
#elif PLANEVIEW_DECODER_WASM
    const v128_t control = wasm_u8x16_splat(first_control);
    const v128_t low = wasm_u8x16_ge(wasm_v128_load(p), control);
    const v128_t high = wasm_u8x16_ge(wasm_v128_load(p + 16), control);
    return static_cast<std::uint32_t>(wasm_i8x16_bitmask(low)) | static_cast<std::uint32_t>(wasm_i8x16_bitmask(high)) << 16;
#else
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < chunk; ++k)
        mask |= static_cast<std::uint32_t>(p[k] >= first_control) << k;
    return mask;
#endif
}

void scale_samples(const std::uint8_t* in, std::uint8_t* out)
{
    for (std::size_t k = 0; k < chunk; ++k)
        out[k] = to_raw(in[k]);
}

// Decodes [p, end) into q, which has room for min_output bytes an input byte: every byte stores the
// fill of the last sample (a sample's own, chosen first) and advances the output by its length; what a
// store writes past the advance is written over by the next. last is the stream value of the last
// sample. Returns the output's end.
std::uint8_t* decode_bytes(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* q, unsigned& last)
{
    unsigned value = last;
    for (; p != end; ++p) {
        const unsigned c = *p;
        value = c < first_control ? c : value;  // a conditional move: samples and runs mix unpredictably
        const std::uint8_t* const fill = tables.fill[value].data();
        std::memcpy(q, fill, store);
        const std::size_t n = tables.length[c];
        if (n > store) [[unlikely]] {
            for (std::size_t k = store; k < n; k += store)
                std::memcpy(q + k, fill, store);
        }
        q += n;
    }
    last = value;
    return q;
}

// Decodes [p, end) into q, which has room for min_output bytes an input byte; chunks of samples alone
// are scaled at once. Returns the output's end.
std::uint8_t* decode_span_bytes(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* q, unsigned& last)
{
    while (static_cast<std::size_t>(end - p) >= chunk) {
        const std::uint32_t others = non_samples(p);
        if (others == 0) {
            scale_samples(p, q);
            p += chunk;
            q += chunk;
            last = p[-1];
            continue;
        }
        // Byte by byte through the chunk's last marker or run, so that the next chunk may be samples
        // alone again.
        const std::uint8_t* const stop = p + (chunk - static_cast<std::size_t>(std::countl_zero(others)));
        q = decode_bytes(p, stop, q, last);
        p = stop;
    }
    return decode_bytes(p, end, q, last);
}

using span_decoder = std::uint8_t* (*)(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* q, unsigned& last);

#if PLANEVIEW_DECODER_SSSE3
// The same, sixteen bytes at a time: the value each byte repeats (its own for a sample, the last
// sample's for a run) is carried forward across the lanes in four steps, and each byte's store is a
// broadcast of its lane. A group with a run longer than a store goes byte by byte.
__attribute__((target("ssse3"))) std::uint8_t* decode_span_ssse3(const std::uint8_t* p, const std::uint8_t* end,
                                                                  std::uint8_t* q, unsigned& last)
{
    const __m128i lift = _mm_set1_epi8(static_cast<char>(first_control));
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i scaled_bit = _mm_set1_epi8(static_cast<char>(run_scaled_bit));
    const __m128i last_lane = _mm_set1_epi8(15);
    // The last sample's value in every lane, kept in a register from group to group.
    __m128i carry = _mm_set1_epi8(static_cast<char>(last));
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The saturating add sets the top bit of exactly the bytes that are not samples.
        const __m128i lifted = _mm_adds_epu8(x, lift);
        const auto others = static_cast<std::uint32_t>(_mm_movemask_epi8(lifted));
        if (others == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_slli_epi16(x, 2));
            carry = _mm_shuffle_epi8(x, last_lane);
            p += 16;
            q += 16;
            continue;
        }
        // At most two bits set: clearing the lowest twice leaves none (popcnt is not part of SSSE3).
        const std::uint32_t beyond_first = others & (others - 1);
        if ((beyond_first & (beyond_first - 1)) == 0 && _mm_movemask_epi8(x) == 0) {
            // A marker or two among samples (no run): byte by byte through the last of them, so that the
            // next group may be samples alone again.
            unsigned value = static_cast<unsigned>(_mm_cvtsi128_si32(carry)) & 0xFF;
            const std::uint8_t* const stop = p + (32 - std::countl_zero(others));
            q = decode_bytes(p, stop, q, value);
            carry = _mm_set1_epi8(static_cast<char>(value));
            p = stop;
            continue;
        }
        // Scaled runs are runs (top bit) with bit 4 set; 0x90 (none) is taken byte by byte too.
        const __m128i scaled = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(x, scaled_bit), scaled_bit),
                                             _mm_cmpeq_epi8(_mm_and_si128(x, top), top));
        if (_mm_movemask_epi8(scaled) != 0) {
            unsigned value = static_cast<unsigned>(_mm_cvtsi128_si32(carry)) & 0xFF;
            q = decode_bytes(p, p + 16, q, value);
            carry = _mm_set1_epi8(static_cast<char>(value));
            p += 16;
            continue;
        }
        __m128i known = _mm_cmpeq_epi8(_mm_and_si128(lifted, top), _mm_setzero_si128());
        __m128i value = _mm_and_si128(x, known);
        value = _mm_or_si128(value, _mm_andnot_si128(known, _mm_slli_si128(value, 1)));
        known = _mm_or_si128(known, _mm_slli_si128(known, 1));
        value = _mm_or_si128(value, _mm_andnot_si128(known, _mm_slli_si128(value, 2)));
        known = _mm_or_si128(known, _mm_slli_si128(known, 2));
        value = _mm_or_si128(value, _mm_andnot_si128(known, _mm_slli_si128(value, 4)));
        known = _mm_or_si128(known, _mm_slli_si128(known, 4));
        value = _mm_or_si128(value, _mm_andnot_si128(known, _mm_slli_si128(value, 8)));
        known = _mm_or_si128(known, _mm_slli_si128(known, 8));
        value = _mm_or_si128(value, _mm_andnot_si128(known, carry));
        carry = _mm_shuffle_epi8(value, last_lane);
        // Stream values are below 64: a 16-bit shift by two moves no bit across lanes.
        const __m128i raw = _mm_slli_epi16(value, 2);
        // Two bytes a step, so that the output position advances once for both; unrolled, so that the
        // broadcasts' lane numbers are constants.
#pragma GCC unroll 8
        for (int k = 0; k < 16; k += 2) {
            const std::size_t first = tables.length[p[k]];
            const std::size_t second = tables.length[p[k + 1]];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_shuffle_epi8(raw, _mm_set1_epi8(static_cast<char>(k))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + first),
                             _mm_shuffle_epi8(raw, _mm_set1_epi8(static_cast<char>(k + 1))));
            q += first + second;
        }
        p += 16;
    }
    last = static_cast<unsigned>(_mm_cvtsi128_si32(carry)) & 0xFF;
    return decode_bytes(p, end, q, last);
}
#endif

span_decoder choose_span_decoder() noexcept
{
#if PLANEVIEW_DECODER_SSSE3
    if (__builtin_cpu_supports("ssse3"))
        return decode_span_ssse3;
#endif
    return decode_span_bytes;
}

const span_decoder decode_span = choose_span_decoder();

} // namespace

void decoder::skip(std::span<const std::uint8_t> in)
{
    // Only the last sample counts; runs and control bytes leave the value as it was.
    const auto last = std::find_if(in.rbegin(), in.rend(), is_sample);
    if (last != in.rend())
        last_value_ = to_raw(*last);
}

decode_result decoder::decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    const std::uint8_t* p = in.data();
    const std::uint8_t* const in_end = p + in.size();
    std::uint8_t* q = out.data();
    std::uint8_t* const out_end = q + out.size();
    unsigned last = to_stream(last_value_);
    while (p != in_end && static_cast<std::size_t>(out_end - q) >= min_output) {
        // Bytes that may be taken before the room is looked at again: none gives more than min_output.
        const std::size_t room_for = static_cast<std::size_t>(out_end - q) / min_output;
        const std::uint8_t* const end = p + std::min(static_cast<std::size_t>(in_end - p), room_for);
        q = decode_span(p, end, q, last);
        p = end;
    }
    last_value_ = to_raw(static_cast<std::uint8_t>(last));
    return {static_cast<std::size_t>(p - in.data()), static_cast<std::size_t>(q - out.data())};
}

} // namespace planeview::stream
