// The converters' command line: --help and --version wherever they stand before "--", "--" ending the
// options, "-" for standard input (file1) or standard output (file2), and every other argument that
// begins with '-' refused as an unknown option.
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
    std::string bad;
};

// Reads argv without writing anything; argv is not reordered.
command_line read_command_line(int argc, char** argv);

// The name "-", which stands for a standard stream.
bool names_standard_stream(const char* name);

} // namespace planeview::convert
