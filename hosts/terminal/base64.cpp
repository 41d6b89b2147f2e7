/*
 * Turns bytes into base64 text, three bytes to four characters, and pads a shorter last group with
 * '='.
 */
#include "hosts/terminal/base64.h"

namespace planeview {

std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // By way of unsigned char, so that a byte of 0x80 or more is not sign-extended over the rest
    // of its group.
    const auto at = [&bytes](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    // One or two bytes are left: "M" (0x4D) makes group 0x4D0000, indices 19 and 16, and so
    // "TQ=="; two bytes give three characters and one '='.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned group = at(i) << 16 | (two ? at(i + 1) << 8 : 0);
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += two ? alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace planeview
