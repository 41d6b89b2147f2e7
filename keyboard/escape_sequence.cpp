#include "keyboard/escape_sequence.h"

#include <algorithm>

#include "text/utf8.h"

namespace planeview {

namespace {

constexpr char bell = '\a';

bool in(char c, int low, int high)
{
    const int value = static_cast<unsigned char>(c);
    return value >= low && value <= high;
}

bool is_parameter(char c) { return in(c, 0x30, 0x3F); }
bool is_intermediate(char c) { return in(c, 0x20, 0x2F); }
bool is_final(char c) { return in(c, 0x40, 0x7E); }
bool opens_string(char c) { return c == 'P' || c == '_' || c == ']' || c == '^' || c == 'X'; }

// CSI or SS3 from at (just after ESC [ or ESC O) on.
escape_scan scan_control(std::string_view bytes, std::size_t at, escape_kind kind)
{
    while (at < bytes.size() && is_parameter(bytes[at]))
        ++at;
    while (at < bytes.size() && is_intermediate(bytes[at]))
        ++at;
    if (at == bytes.size())
        return {kind, at, false};
    if (is_final(bytes[at]))
        return {kind, at + 1, true};
    return {kind, at, true};  // malformed: ends before the stray byte
}

escape_scan scan_string(std::string_view bytes)
{
    const bool osc = bytes[1] == ']';
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (osc && bytes[at] == bell)
            return {escape_kind::string, at + 1, true};
        if (bytes[at] == escape) {
            if (at + 1 == bytes.size())
                break;
            if (bytes[at + 1] == '\\')
                return {escape_kind::string, at + 2, true};
        }
    }
    return {escape_kind::string, bytes.size(), false};
}

} // namespace

escape_scan scan_escape(std::string_view bytes)
{
    if (bytes.size() < 2)
        return {escape_kind::lone, 1, false};
    const char second = bytes[1];
    if (second == '[') {
        if (bytes.size() > 2 && bytes[2] == '[')  // the Linux console's F1-F5: one letter follows
            return bytes.size() > 3 ? escape_scan{escape_kind::csi, 4, true}
                                    : escape_scan{escape_kind::csi, 3, false};
        return scan_control(bytes, 2, escape_kind::csi);
    }
    if (second == 'O')
        return scan_control(bytes, 2, escape_kind::ss3);
    if (opens_string(second))
        return scan_string(bytes);
    if (second == escape) {
        // Alt with a key that sends a sequence: ESC ESC [ ... or ESC ESC O ...; else two Escape keys.
        if (bytes.size() < 3)
            return {escape_kind::lone, 1, false};
        if (bytes[2] != '[' && bytes[2] != 'O')
            return {escape_kind::lone, 1, true};
        const escape_scan inner = scan_escape(bytes.substr(1));
        return {escape_kind::meta, inner.length + 1, inner.complete};
    }
    // one character after ESC: a stray byte stands for itself
    const std::size_t character = std::max<std::size_t>(1, text::utf8_lead_length(static_cast<unsigned char>(second)));
    if (bytes.size() < 1 + character)
        return {escape_kind::meta, bytes.size(), false};
    return {escape_kind::meta, 1 + character, true};
}

std::string_view csi_parameters(std::string_view sequence)
{
    if (sequence.size() < 3)
        return {};
    return sequence.substr(2, sequence.size() - 3);
}

} // namespace planeview
