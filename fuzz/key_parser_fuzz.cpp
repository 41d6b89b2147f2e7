// Keys out of the bytes a terminal sends, as the key wait reads them: one key press or one skipped
// answer at a time, more bytes awaited while a key may be incomplete, and at the end of the input
// whatever is left read as it stands.
// - Every byte is taken exactly once, in order: the pieces of the keys and answers make the input.
// - The bytes arriving in pieces, split anywhere (with no pause long enough to end a key), give the
//   same keys and answers as all of them at once.
// - Codes are 0 to 255; a finished input never leaves a key incomplete (the wait would never end).
// - The escape sequence scanner decides no sequence on a part of it: a complete scan of a prefix is
//   the scan of the whole, and a complete sequence scans the same on its own bytes and the two after
//   them (a malformed one ends at the byte that cannot belong to it; ESC ESC x is an Escape key).
// - Against a model built from the same bytes (fuzz/key_model.h): keys, answers, malformed and cut
//   sequences made from their forms give the model's keys, codes and lengths, whole and in pieces.
// Input: a four-byte split seed, then the bytes the terminal sends (also the model's choices).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/block_split.h"
#include "fuzz/key_model.h"
#include "fuzz/require.h"
#include "keyboard/escape_sequence.h"
#include "keyboard/key_parser.h"

namespace {

using fuzzing::require;
using planeview::key_scan;

struct taken {
    key_scan::kind_t kind;
    int code;
    std::string bytes;
    bool operator==(const taken&) const = default;
};

// Takes keys and answers off the front of pending while they are whole; with finished, all of it.
void take_keys(std::string& pending, bool finished, std::vector<taken>& out)
{
    for (;;) {
        const key_scan scan = planeview::scan_key(pending, finished);
        if (scan.kind == key_scan::empty) {
            require(pending.empty() && scan.length == 0, "empty with bytes pending");
            return;
        }
        if (scan.kind == key_scan::incomplete) {
            require(!finished, "incomplete at the end of the input");
            require(scan.length >= 1 && scan.length <= pending.size(), "incomplete beyond the bytes");
            return;
        }
        require(scan.length >= 1 && scan.length <= pending.size(), "a key beyond the bytes, or of none");
        if (scan.kind == key_scan::key)
            require(scan.code >= 0 && scan.code <= 255, "a key code beyond 0 to 255");
        else
            require(pending[0] == '\033', "an answer that does not start with ESC");
        out.push_back({scan.kind, scan.kind == key_scan::key ? scan.code : 0, pending.substr(0, scan.length)});
        pending.erase(0, scan.length);
    }
}

bool same_scan(const planeview::escape_scan& a, const planeview::escape_scan& b)
{
    return a.kind == b.kind && a.length == b.length && a.complete == b.complete;
}

void check_escapes(std::string_view bytes, std::span<const std::uint8_t> cuts)
{
    for (std::size_t at = bytes.find('\033'); at != std::string_view::npos; at = bytes.find('\033', at + 1)) {
        const std::string_view rest = bytes.substr(at);
        const planeview::escape_scan whole = planeview::scan_escape(rest);
        require(whole.length >= 1 && whole.length <= rest.size(), "a sequence beyond the bytes");
        // A malformed sequence ends at the byte that cannot belong to it, an Escape key before another
        // ESC at the byte after that: two bytes after a sequence decide it.
        if (whole.complete)
            require(same_scan(planeview::scan_escape(rest.substr(0, whole.length + 2)), whole),
                    "a complete sequence scans otherwise on its own bytes and the two after");
        for (const std::uint8_t cut : cuts) {
            const std::string_view part = rest.substr(0, 1 + cut % rest.size());
            const planeview::escape_scan scan = planeview::scan_escape(part);
            require(scan.length <= part.size(), "a sequence beyond the bytes of a part");
            require(!scan.complete || same_scan(scan, whole), "a part decided a sequence otherwise");
        }
    }
}

// The keys of sent, taken whole and in pieces; cuts: where the escape scanner is given parts.
std::vector<taken> check_keys(const std::string& sent, fuzzing::block_split& split, std::span<const std::uint8_t> cuts)
{
    std::vector<taken> at_once;
    std::string pending = sent;
    take_keys(pending, false, at_once);
    take_keys(pending, true, at_once);
    std::string joined;
    for (const taken& t : at_once)
        joined += t.bytes;
    require(joined == sent, "the keys and answers are not the input, byte for byte");

    std::vector<taken> in_pieces;
    pending.clear();
    for (std::size_t at = 0; at < sent.size();) {
        const std::size_t piece = std::min(split.size(), sent.size() - at);
        pending.append(sent, at, piece);
        at += piece;
        take_keys(pending, false, in_pieces);
    }
    take_keys(pending, true, in_pieces);
    require(in_pieces == at_once, "pieces and the whole give different keys");

    check_escapes(sent, cuts);
    return at_once;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    fuzzing::block_split split(input);
    const std::span<const std::uint8_t> cuts = input.first(std::min<std::size_t>(input.size(), 4));
    check_keys(std::string(reinterpret_cast<const char*>(input.data()), input.size()), split, cuts);

    fuzzing::byte_source choices(input);
    const fuzzing::key_model model = fuzzing::model_keys(choices);
    const std::vector<taken> keys = check_keys(model.sent, split, cuts);
    std::vector<taken> expected;
    for (const fuzzing::model_key& k : model.keys)
        expected.push_back({k.answer ? key_scan::answer : key_scan::key, k.code, k.bytes});
    for (std::size_t k = 0; k < std::min(keys.size(), expected.size()); ++k)
        require(keys[k] == expected[k], "a key, its code or its end is not the model's");
    require(keys.size() == expected.size(), "more or fewer keys than the model's");
    return 0;
}
