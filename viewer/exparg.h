// Wildcard expansion of the command line. An argument whose name part holds '*' or '?' is replaced by
// the ordinary files of its directory that match, in the directory's own order; other arguments, and
// patterns that match nothing, stay as they are. The table holds at most 20 entries, unless asked for
// all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace planeview {

inline constexpr int exparg_most_entries = 20;

// Expands the count arguments of arguments (entry 0, the program name, included) into a static table
// that it returns, and stores the new count through count. Matches are heap copies that are never
// freed. When the table fills: "\n_exparg error : too many filenames\n" on stderr, the rest dropped.
// When a copy cannot be allocated: "\n_exparg error : no memory for filenames\n" and exit status 1.
char** _exparg(std::int16_t* count, char** arguments);

// The same with the allocator of the copies handed in.
using name_allocator = void* (*)(std::size_t);
char** exparg_with(std::int16_t* count, char** arguments, name_allocator allocate);

// The same expansion without the limit: every argument and every match, in a static table of its
// own (the copies are never freed either). No warning.
const std::vector<char*>& exparg_unlimited(std::size_t count, char** arguments);

} // namespace planeview
