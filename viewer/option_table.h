// planeview's options, each said once: its name, the kind of value it takes, the values allowed and its
// lines of --help. The parser builds getopt_long's table and its messages from it, --help is written from
// it, and a test holds the man page and the bash completion to it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "viewer/count.h"

namespace planeview {

enum class option_id {
    display, graphics, input, batch, sheet, jobs, no_limit, save, output, replace, tall, thumbnail, palette, help,
    version
};

enum class value_kind {
    none,       // --name alone
    word,       // --name=WORD, one of the words listed
    count,      // --name=N, a whole number within a range
    directory,  // --name=DIR, any name but the empty one
    file,       // --name=FILE, any name but the empty one; - for standard output
};

// A word an option takes and what it stands for: the enumerator of the option's field, as an int.
struct named_value {
    std::string word;
    int code = 0;
};

struct option_spec {
    option_id id;
    std::string name;                   // without the leading "--"
    char letter = 0;                    // the short form's letter (-o FILE), or none
    value_kind kind = value_kind::none;
    std::vector<named_value> words;     // word: the values taken
    count_range counts{};               // count: the values taken
    std::vector<std::string> offered;   // count: the usual values, which the completion offers
    std::string placeholder;            // count, directory and file: what stands after '=' in --help
    std::string help;                   // the lines of --help after the name; '\n' ends each
};

// The most --jobs takes: far more threads than processors gain nothing.
inline constexpr int most_jobs = 1024;

// Every option, in the order of --help.
std::span<const option_spec> option_table();

// The row of id.
const option_spec& option_row(option_id id);

// "--name" with, for an option that takes a value, "=" and the words joined by '|' or the placeholder,
// after "-l, " for one with a short form: the head of the option's lines in --help.
std::string option_synopsis(const option_spec& row);

// The words of row joined by separator, the last by last: "gray or z100" with ", " and " or ".
std::string joined_words(const option_spec& row, const std::string& separator, const std::string& last);

// The options part of --help: the text before the options, then each row's lines.
std::string option_help();

} // namespace planeview
