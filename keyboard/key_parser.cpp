#include "keyboard/key_parser.h"

#include "keyboard/escape_sequence.h"

namespace planeview {

namespace {


unsigned byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Answers to queries have shapes no key sends: device attributes (CSI ? ... c, CSI > ... c), window
// reports (CSI ... t) and status reports (CSI ... n).
bool is_answer(std::string_view sequence)
{
    const char final = sequence.back();
    const std::string_view parameters = csi_parameters(sequence);
    const bool marked = !parameters.empty() && (parameters.front() == '?' || parameters.front() == '>');
    return (marked && final == 'c') || final == 't' || final == 'n';
}

key_scan scan_escape_key(std::string_view bytes, bool finished)
{
    const escape_scan sequence = scan_escape(bytes);
    if (!sequence.complete && !finished)
        return {key_scan::incomplete, sequence.length, 0};
    switch (sequence.kind) {
    case escape_kind::lone:
        return {key_scan::key, 1, escape_key};
    case escape_kind::string:
        if (sequence.complete)
            return {key_scan::answer, sequence.length, 0};
        return {key_scan::key, 2, other_key};  // Alt+P, Alt+] ...: the rest are keys of their own
    case escape_kind::csi:
        if (sequence.complete && is_answer(bytes.substr(0, sequence.length)))
            return {key_scan::answer, sequence.length, 0};
        return {key_scan::key, sequence.length, other_key};
    case escape_kind::ss3:
    case escape_kind::meta:
        break;
    }
    return {key_scan::key, sequence.length, other_key};
}

// A UTF-8 character of length bytes led by first: its code, or -1 when the bytes are not one.
int utf8_code(std::string_view bytes, std::size_t length)
{
    const unsigned first = byte_at(bytes, 0);
    unsigned code = length == 2 ? first & 0x1Fu : length == 3 ? first & 0x0Fu : first & 0x07u;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte_at(bytes, i) & 0xC0u) != 0x80u)
            return -1;
        code = (code << 6) | (byte_at(bytes, i) & 0x3Fu);
    }
    // Overlong forms and values beyond Unicode are no characters.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return -1;
    return code < 256 ? static_cast<int>(code) : other_key;
}

key_scan scan_utf8_key(std::string_view bytes, bool finished)
{
    const unsigned first = byte_at(bytes, 0);
    const std::size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 1;
    const key_scan alone{key_scan::key, 1, static_cast<int>(first)};
    if (length == 1)
        return alone;
    // What arrived so far must still be able to become the character.
    for (std::size_t i = 1; i < length && i < bytes.size(); ++i)
        if ((byte_at(bytes, i) & 0xC0u) != 0x80u)
            return alone;
    if (bytes.size() < length)
        return finished ? alone : key_scan{key_scan::incomplete, bytes.size(), 0};
    const int code = utf8_code(bytes, length);
    return code < 0 ? alone : key_scan{key_scan::key, length, code};
}

} // namespace

key_scan scan_key(std::string_view bytes, bool finished)
{
    if (bytes.empty())
        return {};
    if (bytes[0] == escape)
        return scan_escape_key(bytes, finished);
    if (byte_at(bytes, 0) < 0x80)
        return {key_scan::key, 1, static_cast<int>(byte_at(bytes, 0))};
    return scan_utf8_key(bytes, finished);
}

} // namespace planeview
