/*
 * Classifies names by their ending and derives a snapshot's stem, working on the text alone
 * without touching a file. snapshot_stem narrows one view of the name step by step and copies it
 * only at the end.
 */
#include "names/file_names.h"

#include <algorithm>

namespace planeview {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// suffix is lower case.
bool ends_with_any_case(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(end[i]) != suffix[i])
            return false;
    return true;
}

} // namespace

bool has_pgm_name(std::string_view name) { return ends_with_any_case(name, ".pgm"); }

bool has_stream_name(std::string_view name) { return ends_with_any_case(name, ".vis"); }

std::string snapshot_stem(std::string_view source_name)
{
    const std::size_t slash = source_name.rfind('/');
    std::string_view base = slash == std::string_view::npos ? source_name : source_name.substr(slash + 1);
    // For a base of dots only, the search gives npos, which min turns into the full length,
    // leaving it empty. Done before the extension is cut, so that ".raw" keeps its name.
    base.remove_prefix(std::min(base.find_first_not_of('.'), base.size()));
    if (const std::size_t dot = base.rfind('.'); dot != std::string_view::npos)
        base = base.substr(0, dot);
    if (base.size() > most_stem_bytes) {
        // Not inside a character: back over its continuation bytes (a well-formed one has at most 3).
        std::size_t cut = most_stem_bytes;
        // base is longer than cut here, so base[cut], the first byte dropped, exists.
        for (int back = 0; back < 3 && (static_cast<unsigned char>(base[cut]) & 0xc0U) == 0x80U; ++back)
            --cut;
        base = base.substr(0, cut);
    }
    return base.empty() ? std::string("picture") : std::string(base);
}

} // namespace planeview
