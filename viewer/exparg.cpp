#include "viewer/exparg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "viewer/path_split.h"

namespace planeview {

namespace {

char* new_arguments[exparg_most_entries];

// The static table of the limited expansion, filled from the front; nothing is allocated for it.
struct static_table {
    std::size_t used = 0;
    std::size_t size() const { return used; }
    void push_back(char* entry) { new_arguments[used++] = entry; }
};

// Only '*' and '?' are wildcards: a bracket stays an ordinary character for fnmatch. A backslash
// cannot occur, the name part ends at the last one.
std::string fnmatch_pattern(std::string_view name)
{
    std::string pattern;
    pattern.reserve(name.size());
    for (const char c : name) {
        if (c == '[')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The directory that drive and directory name on this host. A drive alone names none.
bool search_directory(const path_parts& parts, std::string& directory)
{
    if (parts.directory.empty()) {
        if (!parts.drive.empty())
            return false;
        directory.assign(1, '.');  // not = ".": GCC 12 warns falsely (-Wrestrict) on that once inlined
        return true;
    }
    directory.assign(parts.drive).append(parts.directory);
    return true;
}

// Regular files only, following a symbolic link to its target.
bool is_ordinary_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void* allocate_name(std::size_t size) { return std::malloc(size); }

char* copy_name(const std::string& path, name_allocator allocate)
{
    auto* copy = static_cast<char*>(allocate(path.size() + 1));
    if (!copy) {
        std::fputs("\n_exparg error : no memory for filenames\n", stderr);
        std::exit(1);
    }
    std::memcpy(copy, path.c_str(), path.size() + 1);
    return copy;
}

// Adds the ordinary files of the pattern's directory that match its name part to table until it
// holds limit entries.
template <typename Table>
void add_matches(const path_parts& parts, Table& table, std::size_t limit, name_allocator allocate)
{
    std::string directory;
    if (!search_directory(parts, directory))
        return;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return;
    const std::string pattern = fnmatch_pattern(parts.name);
    std::string path;
    while (table.size() < limit) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const char* found = entry->d_name;
        if (found[0] == '.' || fnmatch(pattern.c_str(), found, 0) != 0)
            continue;  // hidden names are never listed
        path.assign(parts.drive).append(parts.directory).append(found);
        if (!is_ordinary_file(path))
            continue;
        table.push_back(copy_name(path, allocate));
    }
    closedir(dir);
}

// Every argument, each pattern replaced by its matches, until table holds limit entries. Returns
// whether it filled.
template <typename Table>
bool expand_into(std::size_t count, char** arguments, Table& table, std::size_t limit, name_allocator allocate)
{
    bool full = false;
    for (std::size_t i = 0; !full && i < count; ++i) {
        const path_parts parts = split_path(arguments[i]);
        const std::size_t before = table.size();
        if (parts.wildcard)
            add_matches(parts, table, limit, allocate);
        if (table.size() == before)
            table.push_back(arguments[i]);
        full = table.size() == limit;
    }
    return full;
}

} // namespace

char** exparg_with(std::int16_t* count, char** arguments, name_allocator allocate)
{
    static_table table;
    const bool full = expand_into(static_cast<std::size_t>(std::max<std::int16_t>(*count, 0)), arguments, table,
                                  exparg_most_entries, allocate);
    if (full)
        std::fputs("\n_exparg error : too many filenames\n", stderr);
    *count = static_cast<std::int16_t>(table.size());
    return new_arguments;
}

char** _exparg(std::int16_t* count, char** arguments)
{
    return exparg_with(count, arguments, allocate_name);
}

const std::vector<char*>& exparg_unlimited(std::size_t count, char** arguments)
{
    // Never destroyed, like the limited table, so that the copies stay reachable for the program's
    // whole life, exit handlers included.
    static auto* const table = new std::vector<char*>;
    table->clear();
    expand_into(count, arguments, *table, SIZE_MAX, allocate_name);
    return *table;
}

} // namespace planeview
