// The converters' command line: --help and --version wherever they stand before "--", --input=WORD
// there too for a converter that takes it, "--" ending the options, "-" for standard input (file1) or
// standard output (file2), and every other argument that begins with '-' refused as an unknown option.
#pragma once

#include <string>

namespace planeview::convert {

struct command_line {
    enum class action {
        convert,      // in and out hold the two file names
        help,         // --help
        version,      // --version
        wrong_count,  // not exactly two file names
        unknown,      // bad holds the argument that is no option of ours
    };
    action what = action::wrong_count;
    const char* in = nullptr;
    const char* out = nullptr;
    const char* input = nullptr;  // --input's word, the last one given; null without it
    std::string bad;
};

// Reads argv without writing anything; argv is not reordered. --input is an option only when
// takes_input; its word is the caller's to check.
command_line read_command_line(int argc, char** argv, bool takes_input = false);

// The name "-", which stands for a standard stream.
bool names_standard_stream(const char* name);

} // namespace planeview::convert
