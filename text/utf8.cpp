/*
 * Sizes a character by its lead byte, shifts in six bits from each continuation byte, and checks
 * the finished code's range last.
 */
#include "text/utf8.h"

namespace planeview::text {

std::size_t utf8_lead_length(unsigned char first)
{
    if (first < 0x80)
        return 1;
    if (first >= 0xc2 && first <= 0xdf)
        return 2;
    if (first >= 0xe0 && first <= 0xef)
        return 3;
    if (first >= 0xf0 && first <= 0xf4)
        return 4;
    return 0;
}

utf8_char decode_utf8(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8_lead_length(lead);
    if (length == 0)
        return {};
    if (length == 1)
        return {utf8_char::ok, 1, lead};
    // Keeps the lead's payload bits: 0xE2 has length 3, so the mask is 0x0F and leaves 2.
    char32_t code = lead & (0x7fU >> length);
    std::size_t at = 1;
    for (; at < length && at < bytes.size(); ++at) {
        const auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & 0xc0U) != 0x80U)
            return {};
        code = (code << 6) | (next & 0x3fU);
    }
    // A wrong byte has already returned invalid, so only input that ends early stops here: E2 82
    // gives length 2.
    if (at < length)
        return {utf8_char::incomplete, at, 0};
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead ranges still admit E0 80 80, which decodes to 0, below 0x800, and F4 90 80 80,
    // which gives 0x110000.
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return {};
    return {utf8_char::ok, length, code};
}

} // namespace planeview::text
