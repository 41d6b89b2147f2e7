/*
 * Turns the front of a terminal's bytes into one key, one answer to skip, or a request for more
 * bytes. scan_key chooses by the first byte: ESC goes to the escape scanner, ASCII stands for
 * itself, and the rest is decoded as UTF-8. No state is kept between calls, so the caller must
 * keep incomplete bytes and pass them again with more behind them.
 */
#include "keyboard/key_parser.h"

#include "keyboard/escape_sequence.h"
#include "text/utf8.h"

namespace planeview {

namespace {


// Without the cast, a signed char 0xE9 would give the code -23 instead of 233.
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
    // A lone ESC waits here, since it may begin an arrow key; once finished, it falls through to
    // escape_key.
    if (!sequence.complete && !finished)
        return {key_scan::incomplete, sequence.length, 0};
    switch (sequence.kind) {
    case escape_kind::lone:
        return {key_scan::key, 1, escape_key};
    case escape_kind::string:
        if (sequence.complete)
            return {key_scan::answer, sequence.length, 0};
        // Not sequence.length, which here spans all the bytes and would swallow the keys typed
        // after the opener.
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

key_scan scan_utf8_key(std::string_view bytes, bool finished)
{
    const text::utf8_char character = text::decode_utf8(bytes);
    switch (character.status) {
    case text::utf8_char::ok:
        return {key_scan::key, character.length, character.code < 256 ? static_cast<int>(character.code) : other_key};
    case text::utf8_char::incomplete:
        if (!finished)
            return {key_scan::incomplete, character.length, 0};
        break;
    case text::utf8_char::invalid:
        break;
    }
    // Taking one byte leaves the rest to be scanned again: a cut-off E2 82 gives 226, then 130.
    return {key_scan::key, 1, static_cast<int>(byte_at(bytes, 0))};  // a byte of its own (Latin-1)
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
