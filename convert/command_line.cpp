#include "convert/command_line.h"

#include <cstring>
#include <vector>

#include <getopt.h>

namespace planeview::convert {
namespace {

enum option_code : int { opt_help = 256, opt_version, opt_input };

constexpr option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"input", required_argument, nullptr, opt_input},
    {nullptr, 0, nullptr, 0},
};
// The options of a converter without --input: the table without its last option.
constexpr option short_table[] = {long_options[0], long_options[1], long_options[3]};

} // namespace

command_line read_command_line(int argc, char** argv, bool takes_input)
{
    command_line line;
    std::vector<const char*> files;
    optind = 0;  // a full reset, so that the parse can be repeated
    opterr = 0;  // the messages are the caller's
    // '-': every file name comes back in order as code 1, so that options after the names are seen
    // whatever POSIXLY_CORRECT says and argv keeps its order; ':': no message of getopt's own.
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv, "-:", takes_input ? long_options : short_table, nullptr);
        if (code == -1)
            break;
        switch (code) {
        case 1:
            files.push_back(optarg);
            break;
        case opt_help:
            line.what = command_line::action::help;
            return line;
        case opt_version:
            line.what = command_line::action::version;
            return line;
        case opt_input:
            line.input = optarg;
            break;
        default:
            // The whole argument, also when getopt looked at one letter of it or at an "=value".
            line.what = command_line::action::unknown;
            line.bad = at < argc ? argv[at] : "";
            return line;
        }
    }
    for (int i = optind; i < argc; ++i)  // after "--"
        files.push_back(argv[i]);
    if (files.size() != 2)
        return line;
    line.what = command_line::action::convert;
    line.in = files[0];
    line.out = files[1];
    return line;
}

bool names_standard_stream(const char* name) { return std::strcmp(name, "-") == 0; }

} // namespace planeview::convert
