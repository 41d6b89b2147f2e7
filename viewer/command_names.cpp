#include "viewer/command_names.h"

#include <cstdint>
#include <cstring>

#include "viewer/exparg.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"

namespace planeview {

namespace {

// The program name and the file names with their patterns expanded: by _exparg, at most 20 entries
// and its warning, or with no limit.
std::vector<char*> expand_arguments(std::vector<char*>& arguments, bool no_limit)
{
    if (no_limit)
        return exparg_unlimited(arguments.size(), arguments.data());
    constexpr std::size_t most_arguments = 32767;  // _exparg's count is signed 16-bit
    if (arguments.size() > most_arguments)
        arguments.resize(most_arguments);
    auto count = static_cast<std::int16_t>(arguments.size());
    char** table = _exparg(&count, arguments.data());
    return {table, table + count};
}

// After _exparg's warning, what it did: how many names there were and how many it took; empty when
// it took them all.
std::string names_left_out(std::vector<char*>& arguments, std::size_t taken)
{
    const std::size_t given = exparg_unlimited(arguments.size(), arguments.data()).size() - 1;
    if (given > taken)
        return std::to_string(given) + " names, the first " + std::to_string(taken) +
               " taken (--batch or --no-limit takes all)";
    return "";
}

} // namespace

command_names gather_names(int argc, char** argv, int first, bool take_all)
{
    // The program name, then the file names, as the command line would have them without options.
    static char fallback_name[] = "planeview";
    command_names gathered;
    std::vector<char*> arguments{argc > 0 ? argv[0] : fallback_name};
    for (int i = first; i < argc; ++i) {
        // "-" as typed reads standard input; the expansion passes the name through as it is.
        const bool dash = std::strcmp(argv[i], "-") == 0;
        gathered.reads_standard_input = gathered.reads_standard_input || dash;
        arguments.push_back(dash ? picture_file::standard_input_name() : argv[i]);
    }
    gathered.names = expand_arguments(arguments, take_all);
    if (!take_all && gathered.names.size() == static_cast<std::size_t>(exparg_most_entries)) {
        gathered.cut = names_left_out(arguments, gathered.names.size() - 1);
        report(gathered.cut.empty() ? std::to_string(gathered.names.size() - 1) + " names, all taken" : gathered.cut);
    }
    return gathered;
}

} // namespace planeview
