// The digitizer's stream format. Every byte stands on its own; its value alone says what it is:
//
//   0x00-0x3F  00xxxxxx  one sample, gray 0 (black) to 63 (brightest)
//   0x40       '@'       start-of-picture marker
//   0x41       'A'       row marker
//   0x42       'B'       end-of-picture marker
//   0x43-0x7F  01xxxxxx  other control codes, no picture data
//   0x80-0xFF  1xxSnnnn  run code: the previous sample n more times, n x 16 when S is set
//
// There is no header and no length field: rows exist only by counting samples.
#pragma once

#include <cstdint>

namespace planeview::stream {

inline constexpr std::uint8_t start_marker = 0x40;   // '@'
inline constexpr std::uint8_t row_marker = 0x41;     // 'A', after every 256th sample
inline constexpr std::uint8_t end_marker = 0x42;     // 'B'
inline constexpr std::uint8_t first_control = 0x40;  // 01xxxxxx
inline constexpr std::uint8_t first_run = 0x80;      // 1xxxxxxx
inline constexpr std::uint8_t run_scaled_bit = 0x10; // S: count in units of 16
inline constexpr int row_samples = 256;              // samples per raw image row
inline constexpr int max_run = 15 * 16;              // the longest run one code gives

constexpr bool is_sample(std::uint8_t c) { return c < first_control; }
constexpr bool is_control(std::uint8_t c) { return c >= first_control && c < first_run; }
constexpr bool is_run(std::uint8_t c) { return c >= first_run; }

// Repeats given by a run code: its low four bits, times 16 when bit 4 is set. Bits 5 and 6 do not count.
constexpr int run_count(std::uint8_t c)
{
    const int n = c & 0x0F;
    return (c & run_scaled_bit) ? n * 16 : n;
}

// 6-bit stream sample to 8-bit raw sample: 0..63 becomes 0..252.
constexpr std::uint8_t to_raw(std::uint8_t sample) { return static_cast<std::uint8_t>(sample << 2); }
// 8-bit raw sample to 6-bit stream sample: the two low bits are dropped.
constexpr std::uint8_t to_stream(std::uint8_t raw) { return static_cast<std::uint8_t>(raw >> 2); }

} // namespace planeview::stream
