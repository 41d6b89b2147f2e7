// The snapshot name rule on any name: the stem that planeview --save and the web page put before
// ".png", "-2.png" ... or "-640x450.png".
// - It is never empty, never holds a slash, never starts with a dot, and with the longest ending
//   still fits a file name; cut, it is not cut inside a UTF-8 character.
// - Where the base name needs none of that, the stem is the base name without its last extension.
// Input: the name's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "names/file_names.h"

namespace {

using fuzzing::require;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0U) == 0x80U; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string stem = planeview::snapshot_stem(name);
    require(!stem.empty(), "an empty stem");
    require(stem.find('/') == std::string::npos, "a slash in the stem");
    require(stem.front() != '.', "a stem that starts with a dot");
    for (const std::string ending : {".png", "-100001.png", "-640x450.png"})
        require((stem + ending).size() <= planeview::most_file_name_bytes, "a snapshot name longer than a file name");

    // The rule, step by step: the base name, its leading dots off, its last extension off.
    const std::size_t slash = name.rfind('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const bool dotted = !base.empty() && base.front() == '.';
    base.remove_prefix(std::min(base.find_first_not_of('.'), base.size()));
    const std::string_view plain = base.substr(0, base.rfind('.'));
    if (plain.empty()) {
        require(stem == "picture", "a name of nothing but dots and an extension is not \"picture\"");
    } else if (plain.size() <= planeview::most_stem_bytes) {
        require(stem == plain, dotted ? "the stem is not the base name without its dots and its extension"
                                      : "the stem is not the base name without its last extension");
    } else {
        // Cut at the limit, or up to three bytes before it so as not to split a character.
        require(plain.substr(0, stem.size()) == stem, "a cut stem is not the start of the name");
        require(stem.size() <= planeview::most_stem_bytes && stem.size() + 3 >= planeview::most_stem_bytes,
                "a stem cut shorter than it must be");
        require(!is_continuation(plain[stem.size()]) || stem.size() + 3 == planeview::most_stem_bytes,
                "the stem is cut inside a character");
    }
    return 0;
}
