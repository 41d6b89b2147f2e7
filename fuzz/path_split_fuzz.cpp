// The pattern split of wildcard expansion: drive, directory and name reassemble the argument; the
// drive is "x:" exactly when the second character is a colon; the directory ends at the last '/' or
// '\'; the wildcard flag comes from the name part alone. Then _exparg itself on the argument, run in
// a small fixture directory: the table keeps argument 0, holds 1 to 20 entries, and a pattern is
// either passed on unchanged or replaced by ordinary, visible files that carry its drive and directory.
// In the fixture, against a reference: the matches are exactly the visible ordinary files of the
// directory whose names a matcher written here (not fnmatch, which the expansion uses) accepts, in the
// directory's own order, the first 19 of them (20 entries with argument 0); none, and the pattern is
// passed on.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/exparg.h"
#include "viewer/path_split.h"

namespace {

// The fixture directory, made once.
char fixture[] = "/tmp/planeview-fuzz-XXXXXX";

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "path_split_fuzz: %s\n", what);
        std::abort();
    }
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// '*' any run of characters, '?' any one, every other character itself. The last '*' seen is
// retried one character further on a mismatch: an earlier one never needs to be, since the last can
// take whatever an earlier one would.
bool matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void check_split(std::string_view argument)
{
    const planeview::path_parts parts = planeview::split_path(argument);
    // Views laid end to end over the argument itself.
    require(parts.drive.data() == argument.data() || parts.drive.empty(), "drive is not at the front");
    require(std::string(parts.drive) + std::string(parts.directory) + std::string(parts.name) ==
                std::string(argument),
            "parts do not reassemble the argument");

    const bool has_drive = argument.size() >= 2 && argument[1] == ':';
    require(parts.drive.size() == (has_drive ? 2u : 0u), "drive is not the letter and colon");

    // The name starts after the last separator behind the drive.
    std::size_t name_start = parts.drive.size();
    for (std::size_t k = parts.drive.size(); k < argument.size(); ++k)
        if (is_separator(argument[k]))
            name_start = k + 1;
    require(parts.drive.size() + parts.directory.size() == name_start, "directory does not end at the last separator");
    require(parts.directory.empty() || is_separator(parts.directory.back()), "directory lacks its separator");

    bool wild = false;
    for (const char c : argument.substr(name_start))
        wild = wild || c == '*' || c == '?';
    require(parts.wildcard == wild, "wildcard flag not from the name part alone");
}

bool is_regular(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The fixture's real path, and whether a directory lies inside it (where nothing else changes files).
std::string fixture_path;
bool inside_fixture(const std::string& directory)
{
    char* real = realpath(directory.c_str(), nullptr);
    if (!real)
        return false;
    const std::string path = real;
    std::free(real);
    return path.compare(0, fixture_path.size(), fixture_path) == 0 &&
           (path.size() == fixture_path.size() || path[fixture_path.size()] == '/');
}

// What the expansion must list for a pattern whose directory lies in the fixture: its visible ordinary
// files that match, in the directory's order, with drive and directory as typed; at most limit.
std::vector<std::string> expected_matches(const planeview::path_parts& parts, std::size_t limit)
{
    std::vector<std::string> found;
    if (parts.directory.empty() && !parts.drive.empty())
        return found;  // a drive alone names no directory here
    const std::string front = std::string(parts.drive) + std::string(parts.directory);
    DIR* dir = opendir(front.empty() ? "." : front.c_str());
    if (!dir)
        return found;
    while (found.size() < limit) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name[0] != '.' && matches(parts.name, name) && is_regular(front + name))
            found.push_back(front + name);
    }
    closedir(dir);
    return found;
}

// The copies of matched names, freed after each input (the program itself never frees them).
std::vector<void*> copies;
void* counted_allocate(std::size_t n)
{
    void* p = std::malloc(n);
    copies.push_back(p);
    return p;
}

// A regular file, or one that has gone since it was listed: patterns may reach beyond the fixture,
// for instance ../*, into directories where other programs remove files.
bool is_ordinary_file(const char* path)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

void check_exparg(const std::string& argument)
{
    std::string program = "planeview";
    std::string copy = argument;
    char* arguments[] = {program.data(), copy.data()};
    std::int16_t count = 2;
    // Relative patterns are expanded in the fixture; the fuzzer's own paths stay relative to its start.
    const int home = open(".", O_RDONLY | O_DIRECTORY);
    require(home >= 0 && chdir(fixture) == 0, "cannot enter the fixture directory");
    char** table = planeview::exparg_with(&count, arguments, counted_allocate);
    require(count >= 1 && count <= planeview::exparg_most_entries, "count outside 1..20");
    require(table[0] == arguments[0], "argument 0 not kept");

    const planeview::path_parts parts = planeview::split_path(argument);
    const bool passed_on = count == 2 && table[1] == arguments[1];
    require(passed_on || parts.wildcard, "an argument without wildcards was not passed on");
    if (!passed_on) {
        const std::string front = std::string(parts.drive) + std::string(parts.directory);
        for (int k = 1; k < count; ++k) {
            const std::string_view entry = table[k];
            require(entry.substr(0, front.size()) == front, "match lost its drive and directory");
            const std::string_view found = entry.substr(front.size());
            require(!found.empty() && found[0] != '.', "a hidden name was listed");
            require(found.find_first_of("/\\") == std::string_view::npos, "a match reaches into another directory");
            require(is_ordinary_file(table[k]), "a match is not an ordinary file");
            require(matches(parts.name, found), "a listed name does not match the pattern");
        }
    }
    const std::string front = std::string(parts.drive) + std::string(parts.directory);
    if (parts.wildcard && inside_fixture(front.empty() ? "." : front)) {
        const std::vector<std::string> expected = expected_matches(parts, planeview::exparg_most_entries - 1);
        if (expected.empty()) {
            require(passed_on, "a pattern without matches was not passed on");
        } else {
            require(count == static_cast<int>(expected.size()) + 1, "not every matching file listed, up to the limit");
            for (int k = 1; k < count; ++k)
                require(table[k] == expected[static_cast<std::size_t>(k - 1)], "the matches are not the directory's, in its order");
        }
    }
    require(fchdir(home) == 0 && close(home) == 0, "cannot go back to the working directory");
    for (void* p : copies)
        std::free(p);
    copies.clear();
}

} // namespace

// A fixture directory to expand patterns in: ordinary files, a hidden one, a directory, a link.
extern "C" void remove_fixture()
{
    std::error_code ignored;
    std::filesystem::remove_all(fixture, ignored);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const int home = open(".", O_RDONLY | O_DIRECTORY);
    require(home >= 0 && mkdtemp(fixture) != nullptr && chdir(fixture) == 0, "cannot make the fixture directory");
    std::atexit(remove_fixture);
    for (const char* name : {"cat.raw", "dog.raw", "a[1].raw", "CAT.RAW", ".hidden.raw", "x?y.raw", "raw", "c.r.a.w"})
        close(open(name, O_WRONLY | O_CREAT, 0644));
    // More than the table holds, so that the limit is reached.
    for (int k = 0; k < 24; ++k)
        close(open(("f" + std::to_string(k) + ".raw").c_str(), O_WRONLY | O_CREAT, 0644));
    mkdir("pics.raw", 0755);
    mkdir("sub", 0755);
    close(open("sub/in.raw", O_WRONLY | O_CREAT, 0644));
    require(symlink("cat.raw", "link.raw") == 0 && symlink("sub", "dir-link") == 0, "cannot make the fixture links");
    char* real = realpath(".", nullptr);
    require(real != nullptr, "no real path for the fixture");
    fixture_path = real;
    std::free(real);
    require(fchdir(home) == 0 && close(home) == 0, "cannot go back to the working directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view argument(reinterpret_cast<const char*>(data), size);
    check_split(argument);
    // A command-line argument ends at its first NUL.
    check_exparg(std::string(argument.substr(0, argument.find('\0'))));
    return 0;
}
