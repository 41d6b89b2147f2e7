#include "hosts/display_table.h"

namespace planeview {

namespace {

bool never(const host_facts&) { return false; }

// A display that hosts/CMakeLists.txt names but this build lacks: it has a name, so that asking for
// it says so, and nothing else.
[[maybe_unused]] display_entry absent_display(const char* name) { return {name, false, "", never, {}, true}; }

} // namespace

// The rows of this build, written by hosts/CMakeLists.txt: PLANEVIEW_BUILT_DISPLAY(name) for a display
// compiled in, whose row NAME_display_row() stands beside its class, PLANEVIEW_ABSENT_DISPLAY(name) for
// one that is not.
#define PLANEVIEW_BUILT_DISPLAY(name) const display_entry& name##_display_row();
#define PLANEVIEW_ABSENT_DISPLAY(name)
#include "hosts/display_rows.inc"
#undef PLANEVIEW_BUILT_DISPLAY
#undef PLANEVIEW_ABSENT_DISPLAY

std::span<const display_entry> display_table()
{
#define PLANEVIEW_BUILT_DISPLAY(name) name##_display_row(),
#define PLANEVIEW_ABSENT_DISPLAY(name) absent_display(#name),
    static const display_entry rows[] = {
#include "hosts/display_rows.inc"
    };
#undef PLANEVIEW_BUILT_DISPLAY
#undef PLANEVIEW_ABSENT_DISPLAY
    return rows;
}

const display_entry* find_display(std::string_view name)
{
    for (const display_entry& row : display_table())
        if (name == row.name)
            return &row;
    return nullptr;
}

std::string display_names(std::string_view separator, std::string_view last)
{
    std::string names(automatic_name);
    const std::span<const display_entry> rows = display_table();
    for (std::size_t i = 0; i < rows.size(); ++i)
        names.append(i + 1 == rows.size() ? last : separator).append(rows[i].name);
    return names;
}

std::optional<std::string> environment_value(const std::vector<std::string>& environment, std::string_view name)
{
    for (const std::string& entry : environment)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

std::string host_facts::value_of(std::string_view name) const { return environment_value(environment, name).value_or(""); }

} // namespace planeview
