#include "names/file_names.h"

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

std::string snapshot_stem(const std::string& source_name)
{
    const std::size_t slash = source_name.rfind('/');
    std::string base = slash == std::string::npos ? source_name : source_name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}

} // namespace planeview
