#include "exparg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "path_split.h"

namespace planeview {

namespace {

char* new_arguments[exparg_most_entries];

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
        directory = ".";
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

// Adds the ordinary files of the pattern's directory that match its name part, from entry n on,
// until the table is full; returns the new n.
int add_matches(const path_parts& parts, int n, name_allocator allocate)
{
    std::string directory;
    if (!search_directory(parts, directory))
        return n;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return n;
    const std::string pattern = fnmatch_pattern(parts.name);
    std::string path;
    while (n < exparg_most_entries) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const char* found = entry->d_name;
        if (found[0] == '.' || fnmatch(pattern.c_str(), found, 0) != 0)
            continue;  // hidden names are never listed
        path.assign(parts.drive).append(parts.directory).append(found);
        if (!is_ordinary_file(path))
            continue;
        new_arguments[n++] = copy_name(path, allocate);
    }
    closedir(dir);
    return n;
}

} // namespace

char** exparg_with(std::int16_t* count, char** arguments, name_allocator allocate)
{
    int n = 0;
    bool full = false;
    for (int i = 0; !full && i < *count; ++i) {
        const path_parts parts = split_path(arguments[i]);
        const int before = n;
        if (parts.wildcard)
            n = add_matches(parts, n, allocate);
        if (n == before)
            new_arguments[n++] = arguments[i];
        full = n == exparg_most_entries;
    }
    if (full)
        std::fputs("\n_exparg error : too many filenames\n", stderr);
    *count = static_cast<std::int16_t>(n);
    return new_arguments;
}

char** _exparg(std::int16_t* count, char** arguments)
{
    return exparg_with(count, arguments, [](std::size_t size) { return std::malloc(size); });
}

} // namespace planeview
