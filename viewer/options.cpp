#include "viewer/options.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <getopt.h>

#include "viewer/option_table.h"
#include "viewer/report.h"

namespace planeview {

namespace {

// getopt_long's code for the row at index i of the table: above every character, so that it cannot be
// mistaken for a short option.
constexpr int first_long_code = 256;

// getopt_long's table, made from the option table once.
const option* long_options()
{
    static const std::vector<option> options = [] {
        std::vector<option> made;
        const std::span<const option_spec> rows = option_table();
        for (std::size_t i = 0; i < rows.size(); ++i)
            made.push_back({rows[i].name.c_str(), rows[i].kind == value_kind::none ? no_argument : required_argument,
                            nullptr, first_long_code + static_cast<int>(i)});
        made.push_back({nullptr, 0, nullptr, 0});
        return made;
    }();
    return options.data();
}

// getopt_long's short options: '+' (the first non-option ends the options), ':' (a missing value is told
// apart), then each row's letter, with ':' when it takes a value.
const char* short_options()
{
    static const std::string letters = [] {
        std::string made = "+:";
        for (const option_spec& row : option_table())
            if (row.letter != 0)
                made.append(1, row.letter).append(row.kind == value_kind::none ? "" : ":");
        return made;
    }();
    return letters.c_str();
}

// The row index of getopt_long's code: a long option's, or the row of a short option's letter; the
// table's size for neither.
std::size_t row_index(int code)
{
    const std::span<const option_spec> rows = option_table();
    if (code >= first_long_code)
        return std::min(static_cast<std::size_t>(code - first_long_code), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].letter != 0 && rows[i].letter == code)
            return i;
    return rows.size();
}

// The reason getopt_long gave '?' or ':' for the argument before optind, and where to look.
std::string misuse(int code, const char* argument)
{
    const std::string shown = argument ? argument : "";
    std::string reason;
    if (code == ':')
        reason = "option '" + shown + "' needs a value";
    else if (optopt >= first_long_code)
        reason = "option '" + shown + "' takes no value";
    else if (optopt > 0)
        reason = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    else
        reason = "unknown option '" + shown + "'";
    return reason + "; " + program_name() + " --help tells more";
}

// The code of the word value of row, or nullopt when row takes no such word.
std::optional<int> word_code(const option_spec& row, const std::string& value)
{
    for (const named_value& named : row.words)
        if (value == named.word)
            return named.code;
    return std::nullopt;
}

// The message for a value that row does not take.
std::string bad_value(const option_spec& row, const std::string& value)
{
    if (row.kind == value_kind::directory && value == "-")
        return "--" + row.name + "=- would make a directory named -: --output=- writes one picture's PNG to "
                                 "standard output (./- names such a directory)";
    if (row.kind == value_kind::directory)
        return "--" + row.name + " needs a directory";
    if (row.kind == value_kind::file)
        return "--" + row.name + " needs a file name (- for standard output)";
    const std::string allowed =
        row.kind == value_kind::count ? describe(row.counts) : joined_words(row, ", ", " or ");
    return "bad value '" + value + "' for --" + row.name + " (" + allowed + ")";
}

// Stores value, already checked against row's kind, in the field of row's option. word and count hold it
// as an int: the word's code or the count.
void store(const option_spec& row, const std::string& value, int number, viewer_options& options)
{
    switch (row.id) {
    case option_id::display:
        options.display.display = value;
        options.display_value = value;
        break;
    case option_id::graphics:
        options.display.graphics = static_cast<graphics_choice>(number);
        break;
    case option_id::input:
        options.inputs = static_cast<input_choice>(number);
        break;
    case option_id::palette:
        options.display.colours = static_cast<palette>(number);
        break;
    case option_id::jobs:
        options.jobs = number;
        break;
    case option_id::thumbnail:
        options.thumbnail_size = number;
        break;
    case option_id::save:
        options.save_directory = value;
        break;
    case option_id::output:
        options.output_file = value;
        break;
    case option_id::batch:
        options.batch = true;
        break;
    case option_id::sheet:
        options.sheet = true;
        break;
    case option_id::no_limit:
        options.no_limit = true;
        break;
    case option_id::replace:
        options.replace = true;
        break;
    case option_id::tall:
        options.tall = true;
        break;
    case option_id::help:
    case option_id::version:
        break;
    }
}

// The value checked against row's kind: the word's code or the count (0 for the others), or nullopt
// when row does not take it.
std::optional<int> check_value(const option_spec& row, const std::string& value)
{
    switch (row.kind) {
    case value_kind::none:
        return 0;
    case value_kind::word:
        return word_code(row, value);
    case value_kind::count:
        return parse_count(value, row.counts);
    case value_kind::directory:
        // "-" reads as standard output to the user of other tools; a directory of that name is ./-.
        return value.empty() || value == "-" ? std::nullopt : std::optional<int>(0);
    case value_kind::file:
        break;
    }
    return value.empty() ? std::nullopt : std::optional<int>(0);
}

} // namespace

option_result parse_options(int argc, char** argv, viewer_options& options, std::string& error)
{
    optind = 0;  // full reset, so that the parse can be repeated
    opterr = 0;  // the messages are ours
    const std::span<const option_spec> rows = option_table();
    for (;;) {
        const int code = getopt_long(argc, argv, short_options(), long_options(), nullptr);
        if (code == -1)
            break;
        const std::size_t index = row_index(code);
        if (index >= rows.size()) {
            error = misuse(code, optind > 0 && optind <= argc ? argv[optind - 1] : nullptr);
            return option_result::bad;
        }
        const option_spec& row = rows[index];
        if (row.id == option_id::help)
            return option_result::help;
        if (row.id == option_id::version)
            return option_result::version;
        const std::string value = optarg ? optarg : "";
        const std::optional<int> number = check_value(row, value);
        if (!number) {
            error = bad_value(row, value);
            return option_result::bad;
        }
        store(row, value, *number, options);
    }
    options.first_name = optind;
    return option_result::run;
}

} // namespace planeview
