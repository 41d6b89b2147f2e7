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

// The end of what decode_bytes may take of [p, end) with room for out_end - q: min_output a byte.
const std::uint8_t* with_room(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* q,
                              const std::uint8_t* out_end)
{
    return p + std::min(static_cast<std::size_t>(end - p), static_cast<std::size_t>(out_end - q) / decoder::min_output);
}

// Decodes [p, end) into q, which has room for min_output bytes an input byte; chunks of samples alone
// are scaled at once. Returns the output's end. Out of line: inlined into its caller, g++ 12 makes
// this loop a quarter slower.
[[gnu::noinline]] std::uint8_t* decode_chunks(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* q, unsigned& last)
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

// The span decoders below decode from the front of [p, end) into out, from out to out_end, as far as
// the room takes any input byte, whatever it is; out is moved to the output's end. They return the
// end of the input taken, at least one byte when there is input and room for min_output.
// Byte by byte, chunks of samples alone at once.
const std::uint8_t* decode_span_bytes(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t*& out,
                                      const std::uint8_t* out_end, unsigned& last)
{
    const std::uint8_t* const stop = with_room(p, end, out, out_end);
    out = decode_chunks(p, stop, out, last);
    return stop;
}

using span_decoder = const std::uint8_t* (*)(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t*& out,
                                             const std::uint8_t* out_end, unsigned& last);

#if PLANEVIEW_DECODER_SSSE3
// Whether the room from q to out_end takes n more input bytes, whatever they are.
bool room_for(std::size_t n, const std::uint8_t* q, const std::uint8_t* out_end)
{
    return static_cast<std::size_t>(out_end - q) >= n * decoder::min_output;
}

// The same, sixteen bytes at a time: the value each byte repeats (its own for a sample, the last
// sample's for a run) is carried forward across the lanes in four steps, and each byte's store is a
// broadcast of its lane. A group with a run longer than a store goes byte by byte.
__attribute__((target("ssse3"))) const std::uint8_t* decode_span_ssse3(const std::uint8_t* p, const std::uint8_t* end,
                                                                        std::uint8_t*& out, const std::uint8_t* out_end,
                                                                        unsigned& last)
{
    std::uint8_t* q = out;
    const __m128i lift = _mm_set1_epi8(static_cast<char>(first_control));
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i scaled_bit = _mm_set1_epi8(static_cast<char>(run_scaled_bit));
    const __m128i last_lane = _mm_set1_epi8(15);
    // The last sample's value in every lane, kept in a register from group to group.
    __m128i carry = _mm_set1_epi8(static_cast<char>(last));
    while (end - p >= 16 && room_for(16, q, out_end)) {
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
    const std::uint8_t* const stop = with_room(p, end, q, out_end);
    out = decode_bytes(p, stop, q, last);
    return stop;
}

// Index vectors for the AVX-512 decoder, one byte a lane of 64.
struct lane_indexes {
    // Step k of carrying values forward by 1 << k lanes: lane j takes lane j - (1 << k), the lanes
    // before 1 << k their own.
    alignas(64) std::array<std::array<std::uint8_t, 64>, 6> shift{};
    // Byte j of group g's slots belongs to lane 8g + j / 8 of the block.
    alignas(64) std::array<std::array<std::uint8_t, 64>, 8> slot_lane{};

    // The bytes of a slot that a length of 0 to 8 fills, as a mask: (1 << length) - 1, in each 16 lanes.
    alignas(64) std::array<std::uint8_t, 64> slot_fill{};
};

constexpr lane_indexes make_lane_indexes()
{
    lane_indexes t;
    for (std::size_t k = 0; k < t.shift.size(); ++k)
        for (std::size_t j = 0; j < 64; ++j)
            t.shift[k][j] = static_cast<std::uint8_t>(j >= (std::size_t{1} << k) ? j - (std::size_t{1} << k) : j);
    for (std::size_t j = 0; j < 64; ++j) {
        for (std::size_t g = 0; g < t.slot_lane.size(); ++g)
            t.slot_lane[g][j] = static_cast<std::uint8_t>(8 * g + j / 8);
        t.slot_fill[j] = static_cast<std::uint8_t>(j % 16 <= 8 ? (1U << (j % 16)) - 1 : 0);
    }
    return t;
}

constexpr lane_indexes lane_tables = make_lane_indexes();

#define PLANEVIEW_DECODER_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,popcnt,bmi2"

// The forms of these below that leave lanes undefined make g++ 12 warn inside its own headers.
__attribute__((target(PLANEVIEW_DECODER_AVX512))) inline __m512i permute(__m512i from, __m512i table)
{
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, from, table);
}

__attribute__((target(PLANEVIEW_DECODER_AVX512))) inline __m512i broadcast_lane(__m512i v, int lane)
{
    return permute(_mm512_set1_epi8(static_cast<char>(lane)), v);
}

__attribute__((target(PLANEVIEW_DECODER_AVX512))) inline unsigned lane_zero(__m512i v)
{
    return static_cast<unsigned>(_mm512_cvtsi512_si32(v)) & 0xFF;
}

// length bytes of fill at q, in 64-byte stores; below 64, one store still of 64 bytes, within the
// room of the run's own input byte. Returns the end of the run.
__attribute__((target(PLANEVIEW_DECODER_AVX512))) inline std::uint8_t* fill_run(std::uint8_t* q, __m512i fill,
                                                                             std::size_t length)
{
    _mm512_storeu_si512(q, fill);
    for (std::size_t k = 64; k < length; k += 64)
        _mm512_storeu_si512(q + std::min(k, length - 64), fill);
    return q + length;
}

// The output of a group of eight lanes: slots, the group's slots filled with their lanes' values;
// fills, the slots' bytes to keep; apart, the lanes whose runs give more than 8, with their values and
// input bytes at values and codes. The kept bytes are packed together into one store, or, around each
// run apart, into a store before it and one after it, the run filled in between. last: the block's
// last group, after whose last lane there may be no room for a store.
__attribute__((target(PLANEVIEW_DECODER_AVX512))) inline std::uint8_t* pack_group(std::uint8_t* q, __m512i slots,
                                                                               std::uint64_t fills, unsigned apart,
                                                                               const std::uint8_t* values,
                                                                               const std::uint8_t* codes, bool last)
{
    for (; apart != 0; apart &= apart - 1) {
        const auto lane = static_cast<unsigned>(std::countr_zero(apart));
        const unsigned lane_bit = 8 * lane;  // the lane's first bit in fills
        const std::uint64_t before_run = fills & _bzhi_u64(~std::uint64_t{0}, lane_bit);
        _mm512_storeu_si512(q, _mm512_maskz_compress_epi8(_cvtu64_mask64(before_run), slots));
        q += _mm_popcnt_u64(before_run);
        fills &= ~_bzhi_u64(~std::uint64_t{0}, lane_bit + 8);
        q = fill_run(q, _mm512_set1_epi8(static_cast<char>(values[lane])), tables.length[codes[lane]]);
    }
    if (!last || fills != 0) {
        _mm512_storeu_si512(q, _mm512_maskz_compress_epi8(_cvtu64_mask64(fills), slots));
        q += _mm_popcnt_u64(fills);
    }
    return q;
}

// The same, 64 bytes at a time. A block without runs is its samples packed (compressed) together. In
// a block with runs the value each byte repeats is carried forward across the lanes in up to six
// steps; then every eight bytes whose runs give at most eight each are laid out in slots of eight
// bytes, one a byte, filled with the byte's value, and the slots' first length bytes packed together:
// the group's output in one store. A run over 8 (up to 15, or scaled) splits its group's store in two,
// the slots before it and those after it, with its value filled in between by 64-byte stores.
__attribute__((target(PLANEVIEW_DECODER_AVX512))) const std::uint8_t* decode_span_avx512(
    const std::uint8_t* p, const std::uint8_t* end, std::uint8_t*& out, const std::uint8_t* out_end, unsigned& last)
{
    std::uint8_t* q = out;
    const __m512i control = _mm512_set1_epi8(static_cast<char>(first_control));
    const __m512i low_bits = _mm512_set1_epi8(0x0F);
    const __m512i scaled_bit = _mm512_set1_epi8(static_cast<char>(run_scaled_bit));
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i slot_bytes = _mm512_set1_epi8(8);
    const __m512i slot_fill = _mm512_load_si512(lane_tables.slot_fill.data());
    __m512i carry = _mm512_set1_epi8(static_cast<char>(last));
    while (end - p >= 64 && room_for(64, q, out_end)) {
        const __m512i x = _mm512_loadu_si512(p);
        const __mmask64 samples = _mm512_cmplt_epu8_mask(x, control);
        const __mmask64 runs = _mm512_movepi8_mask(x);
        if (runs == 0) {
            // Control bytes cleared first: a 16-bit shift would carry their top bits into the next lane.
            const __m512i raw = _mm512_slli_epi16(_mm512_maskz_mov_epi8(samples, x), 2);
            _mm512_storeu_si512(q, _mm512_maskz_compress_epi8(samples, raw));
            const std::uint64_t sample_bits = _cvtmask64_u64(samples);
            q += _mm_popcnt_u64(sample_bits);
            if (sample_bits != 0)
                carry = broadcast_lane(x, 63 - __builtin_clzll(sample_bits));
            p += 64;
            continue;
        }
        // A lane whose value is known (a sample's, at first) passes it on to the lanes 1, 2, 4, ... 32
        // after it that have none: 63 lanes on in six steps, as far as the lanes from the block's
        // first sample on. Those before it take the value before the block, which is all that waits
        // for the block before this one.
        const std::uint64_t sample_bits = _cvtmask64_u64(samples);
        const std::uint64_t from_first_sample = sample_bits == 0 ? 0 : ~((sample_bits & (0 - sample_bits)) - 1);
        std::uint64_t known = sample_bits;
        __m512i value = _mm512_maskz_mov_epi8(samples, x);
#pragma GCC unroll 6
        for (std::size_t k = 0; k < lane_tables.shift.size(); ++k) {
            // The first two steps always: a photo's blocks need one or two, unpredictably.
            if (k >= 2 && known == from_first_sample)
                break;
            const __m512i from = _mm512_load_si512(lane_tables.shift[k].data());
            value = _mm512_mask_permutexvar_epi8(value, _cvtu64_mask64(~known), from, value);
            known |= known << (1U << k);
        }
        value = _mm512_mask_mov_epi8(value, _cvtu64_mask64(~known), carry);
        carry = broadcast_lane(value, 63);
        const __m512i raw = _mm512_slli_epi16(value, 2);
        // The output bytes of each byte: 1 for a sample, 0 for a control byte, a run's count (for a
        // scaled run, its count's low bits: its lane is taken apart below).
        const __m512i run_length =
            _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(runs, _mm512_and_si512(x, low_bits)), samples, ones);
        const std::uint64_t apart_lanes = _cvtmask64_u64(_mm512_mask_test_epi8_mask(runs, x, scaled_bit)) |
                                          _cvtmask64_u64(_mm512_cmpgt_epu8_mask(run_length, slot_bytes));
        alignas(64) std::array<std::uint64_t, 8> fills;
        _mm512_store_si512(fills.data(), _mm512_shuffle_epi8(slot_fill, run_length));
        alignas(64) std::array<std::uint8_t, 64> values;
        _mm512_store_si512(values.data(), raw);
        // Every block with runs the same way: in a photo, which blocks hold runs over 8 changes from
        // block to block, and a branch on it would often be taken wrongly; which groups do is rarer.
#pragma GCC unroll 8
        for (std::size_t g = 0; g < fills.size(); ++g) {
            const __m512i slots = permute(_mm512_load_si512(lane_tables.slot_lane[g].data()), raw);
            const auto apart = static_cast<unsigned>(apart_lanes >> (8 * g) & 0xFF);
            q = pack_group(q, slots, fills[g], apart, values.data() + 8 * g, p + 8 * g, g + 1 == fills.size());
        }
        p += 64;
    }
    last = lane_zero(carry);
    out = q;
    return decode_span_ssse3(p, end, out, out_end, last);
}
#endif

bool processor_has(decoder_path path) noexcept
{
    if (path == decoder_path::bytes)
        return true;
#if PLANEVIEW_DECODER_SSSE3
    if (path == decoder_path::ssse3)
        return __builtin_cpu_supports("ssse3");
    if (path == decoder_path::avx512)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt") &&
               __builtin_cpu_supports("bmi2");
#endif
    // Built without the vector paths (the portable and the WebAssembly builds).
    return false;
}

span_decoder span_decoder_of(decoder_path path) noexcept
{
    switch (path) {
#if PLANEVIEW_DECODER_SSSE3
    case decoder_path::avx512:
        return decode_span_avx512;
    case decoder_path::ssse3:
        return decode_span_ssse3;
#endif
    default:
        return decode_span_bytes;
    }
}

span_decoder widest_span_decoder() noexcept
{
    for (const decoder_path path : {decoder_path::avx512, decoder_path::ssse3})
        if (processor_has(path))
            return span_decoder_of(path);
    return decode_span_bytes;
}

const span_decoder decode_span = widest_span_decoder();

} // namespace

decoder::decoder() : span_(decode_span) {}

decoder::decoder(decoder_path path) : span_(span_decoder_of(path)) {}

bool decoder::has(decoder_path path) { return processor_has(path); }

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
    // Each call goes as far as the room takes the widest path's blocks, then the narrower ones; what
    // the last bytes left of the room may take yet the next call.
    while (p != in_end && static_cast<std::size_t>(out_end - q) >= min_output)
        p = span_(p, in_end, q, out_end, last);
    last_value_ = to_raw(static_cast<std::uint8_t>(last));
    return {static_cast<std::size_t>(p - in.data()), static_cast<std::size_t>(q - out.data())};
}

} // namespace planeview::stream
