// The file names of the command line, their patterns expanded: at most 19 files with _exparg's warning,
// or every one.
#pragma once

#include <string>
#include <vector>

namespace planeview {

struct command_names {
    std::vector<char*> names;           // the program name first, then the files
    std::string cut;                    // how many names were left out; empty when none was
    bool reads_standard_input = false;  // "-" was typed
};

// The names from argv[first] on; take_all lifts the limit. When the list is full, a line on standard
// error after _exparg's own says how many names there were and how many were taken.
command_names gather_names(int argc, char** argv, int first, bool take_all);

} // namespace planeview
