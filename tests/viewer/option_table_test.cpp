// The option table against what reads and tells the options: the parser takes exactly the table's
// options and values, and --help, the man page and the bash completion list the same options and values.
// The documents are parsed as they are written, so that an option or a value missing from one fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "viewer/option_table.h"
#include "viewer/options.h"

namespace planeview {
namespace {

// What one run of the parser gives back. The options and error are out-parameters of
// parse_options, so both are kept beside the result and a test can look at whichever the case
// calls for.
struct parsed {
    option_result result;
    viewer_options options;
    std::string error;
};

// The options args, then a file name unless without_name.
parsed parse(std::vector<std::string> args, bool without_name = false)
{
    // The program's name takes index 0, as in a real command line. A single option is then
    // argument 1 and the file name argument 2, which values_land_in_their_fields relies on when it
    // expects first_name to be 2.
    args.insert(args.begin(), "planeview");
    // Leaving the name out makes the option the last argument, so the parser finds nothing after
    // it that could be taken as its value.
    if (!without_name)
        args.emplace_back("picture.raw");
    // The pointers are taken only once args is complete: an insertion after this point could move
    // the strings and leave argv pointing at freed memory.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // argv ends in a null pointer, as main's does, but the count passed below is args.size() and
    // does not include it.
    argv.push_back(nullptr);
    parsed p;
    p.result = parse_options(static_cast<int>(args.size()), argv.data(), p.options, p.error);
    return p;
}

// Gives the row's words in table order and without their codes; expect_agreement sorts them before
// comparing.
std::vector<std::string> words_of(const option_spec& row)
{
    std::vector<std::string> words;
    for (const named_value& named : row.words)
        words.push_back(named.word);
    return words;
}

// Walks the table, so a new row is tested without a change here. The kind of value decides which
// arguments must pass and which must be refused, and some refusals are held to their exact
// message.
TEST(option_parser, takes_the_values_of_the_table_and_refuses_the_others)
{
    for (const option_spec& row : option_table()) {
        SCOPED_TRACE("--" + row.name);
        const std::string option = "--" + row.name;
        switch (row.kind) {
        case value_kind::none: {
            // Only help and version end in a result of their own. Any other option without a
            // value, such as --tall, lets the run go on.
            const option_result alone = row.id == option_id::help      ? option_result::help
                                        : row.id == option_id::version ? option_result::version
                                                                       : option_result::run;
            EXPECT_EQ(alone, parse({option}).result);
            const parsed with_value = parse({option + "=1"});
            EXPECT_EQ(option_result::bad, with_value.result);
            // The message quotes the whole argument with its =1, not just the option's name.
            EXPECT_EQ("option '" + option + "=1' takes no value; planeview --help tells more", with_value.error);
            break;
        }
        case value_kind::word: {
            // A word option without words would make the loops below pass without testing
            // anything. The assertion is fatal, so it ends the test for the remaining rows too.
            ASSERT_FALSE(row.words.empty());
            for (const named_value& named : row.words)
                EXPECT_EQ(option_result::run, parse({option + "=" + named.word}).result) << named.word;
            // The word bogus must stay out of the table's words. The refusal has to name each word
            // that would have been accepted.
            const parsed bogus = parse({option + "=bogus"});
            EXPECT_EQ(option_result::bad, bogus.result);
            for (const named_value& named : row.words)
                EXPECT_NE(std::string::npos, bogus.error.find(named.word)) << bogus.error;
            EXPECT_EQ(option_result::bad, parse({option + "="}).result);
            break;
        }
        case value_kind::count:
            ASSERT_LE(row.counts.least, row.counts.most);
            EXPECT_EQ(option_result::run, parse({option + "=" + std::to_string(row.counts.least)}).result);
            EXPECT_EQ(option_result::run, parse({option + "=" + std::to_string(row.counts.most)}).result);
            // One step beyond each end shows that both limits belong to the range: for a range of
            // 1 to 64, say, 1 and 64 pass while 0 and 65 are refused. The limits must leave room
            // for that step within an int.
            for (const int outside : {row.counts.least - 1, row.counts.most + 1}) {
                const parsed refused = parse({option + "=" + std::to_string(outside)});
                EXPECT_EQ(option_result::bad, refused.result) << outside;
                EXPECT_EQ("bad value '" + std::to_string(outside) + "' for " + option + " (" + describe(row.counts) + ")",
                          refused.error);
            }
            break;
        case value_kind::directory:
            EXPECT_EQ(option_result::run, parse({option + "=out"}).result);
            EXPECT_EQ(option_result::bad, parse({option + "="}).result);
            // Never a directory named -, which a user of other tools means as standard output.
            EXPECT_EQ(option_result::bad, parse({option + "=-"}).result);
            // Only the bare dash is refused; a path that leads to a directory of that name is
            // still accepted.
            EXPECT_EQ(option_result::run, parse({option + "=./-"}).result);
            break;
        case value_kind::file:
            EXPECT_EQ(option_result::run, parse({option + "=out.png"}).result);
            EXPECT_EQ(option_result::run, parse({option + "=-"}).result);
            EXPECT_EQ(option_result::bad, parse({option + "="}).result);
            break;
        }
        // Here the option stands alone, with neither = nor a following argument. This differs from
        // an empty value such as --save=, which the cases above test.
        if (row.kind != value_kind::none) {
            const parsed missing = parse({option}, true);
            EXPECT_EQ(option_result::bad, missing.result);
            EXPECT_EQ("option '" + option + "' needs a value; planeview --help tells more", missing.error);
        }
    }
}

// Each word and count in the field it stands for: a word given the code of another fails here.
TEST(option_parser, values_land_in_their_fields)
{
    using check = std::function<bool(const viewer_options&)>;
    // Each argument is paired with a predicate on the parsed options. The choices are written out
    // here rather than taken from the table, since a wrong code in the table would otherwise be
    // compared with itself.
    const std::vector<std::pair<std::string, check>> cases = {
        {"--graphics=auto", [](const viewer_options& o) { return o.display.graphics == graphics_choice::automatic; }},
        {"--graphics=kitty", [](const viewer_options& o) { return o.display.graphics == graphics_choice::kitty; }},
        {"--graphics=sixels", [](const viewer_options& o) { return o.display.graphics == graphics_choice::sixels; }},
        {"--graphics=iterm2", [](const viewer_options& o) { return o.display.graphics == graphics_choice::iterm2; }},
        {"--graphics=symbols", [](const viewer_options& o) { return o.display.graphics == graphics_choice::symbols; }},
        {"--input=auto", [](const viewer_options& o) { return o.inputs == input_choice::automatic; }},
        {"--input=raw", [](const viewer_options& o) { return o.inputs == input_choice::raw; }},
        {"--input=stream", [](const viewer_options& o) { return o.inputs == input_choice::stream; }},
        {"--input=pgm", [](const viewer_options& o) { return o.inputs == input_choice::pgm; }},
        {"--input=png", [](const viewer_options& o) { return o.inputs == input_choice::png; }},
        {"--palette=gray", [](const viewer_options& o) { return o.display.colours == palette::gray; }},
        {"--palette=z100", [](const viewer_options& o) { return o.display.colours == palette::z100; }},
        {"--display=none", [](const viewer_options& o) { return o.display.display == "none" && o.display_value == "none"; }},
        {"--display=auto", [](const viewer_options& o) { return o.display.display == "auto" && o.display_value == "auto"; }},
        {"--jobs=17", [](const viewer_options& o) { return o.jobs == 17; }},
        {"--thumbnail=128", [](const viewer_options& o) { return o.thumbnail_size == 128; }},
        {"--save=out", [](const viewer_options& o) { return o.save_directory == "out"; }},
        {"--output=a.png", [](const viewer_options& o) { return o.output_file == "a.png"; }},
        {"--batch", [](const viewer_options& o) { return o.batch; }},
        {"--no-limit", [](const viewer_options& o) { return o.no_limit; }},
        {"--replace", [](const viewer_options& o) { return o.replace; }},
        {"--tall", [](const viewer_options& o) { return o.tall; }},
        {"--ta", [](const viewer_options& o) { return o.tall; }},  // shortened while unique
    };
    // The assertion on the result comes first, because fields left by a refused argument would say
    // nothing about where a value lands.
    for (const auto& [argument, holds] : cases) {
        const parsed p = parse({argument});
        ASSERT_EQ(option_result::run, p.result) << argument << ": " << p.error;
        EXPECT_TRUE(holds(p.options)) << argument;
        EXPECT_EQ(2, p.options.first_name) << argument;
    }
}

// An option as a document lists it.
struct listed_option {
    // The false default matters to the readers below, which create entries through the map's
    // operator[] and may set takes_value only afterwards.
    bool takes_value = false;
    std::vector<std::string> words;  // the values it names, sorted; none for a count or a directory
};
using option_list = std::map<std::string, listed_option>;

// Takes a copy, so the caller's order stays as it was. Duplicates are kept, so a word listed twice
// in a document does not match a table that has it once.
std::vector<std::string> sorted(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end());
    return words;
}

// Drops empty parts, so blank lines of a document vanish and two separators in a row count as one:
// "a||b" gives a and b.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Splits at any run of white space, newlines included, so a list may be wrapped over several
// lines.
std::vector<std::string> words_in(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Holds a document's list to the table: the same options, the same taking of a value, and for each the
// words that expected_words gives.
void expect_agreement(const std::string& document, const option_list& listed,
                      const std::function<std::vector<std::string>(const option_spec&)>& expected_words)
{
    // The comparison runs both ways: the first loop finds options the document lacks, the second
    // finds options it has beyond the table. The listed words must already be sorted, as only the
    // expected ones are sorted here.
    SCOPED_TRACE(document);
    for (const option_spec& row : option_table()) {
        const auto found = listed.find(row.name);
        if (found == listed.end()) {
            // A non-fatal failure, so one run reports each missing option. The continue keeps the
            // end iterator from being dereferenced below.
            ADD_FAILURE() << "--" << row.name << " is not listed";
            continue;
        }
        EXPECT_EQ(row.kind != value_kind::none, found->second.takes_value) << "--" << row.name;
        EXPECT_EQ(sorted(expected_words(row)), found->second.words) << "--" << row.name;
    }
    for (const auto& entry : listed) {
        const std::string& name = entry.first;
        const bool known = std::any_of(option_table().begin(), option_table().end(),
                                       [&](const option_spec& row) { return row.name == name; });
        EXPECT_TRUE(known) << "--" << name << " is listed but not in the table";
    }
}

// Empty for the kinds other than word, which means that a document listing words for a count, a
// directory or a file fails the comparison.
std::vector<std::string> named_words(const option_spec& row)
{
    return row.kind == value_kind::word ? words_of(row) : std::vector<std::string>{};
}

TEST(option_documents, help_lists_the_table)
{
    const testing_support::program_result help = testing_support::run_program({PLANEVIEW_PATH, "--help"});
    ASSERT_EQ(0, help.status);
    option_list listed;
    std::vector<std::string> order;
    // Matches the line that introduces an option, indented by exactly two spaces. "  -o,
    // --output=FILE" gives output as group 1, =FILE as group 2 and FILE as group 3; "  --tall"
    // leaves group 2 unmatched. Lines of description indented further do not match.
    const std::regex head(R"(^  (?:-[a-z], )?--([a-z-]+)(=(\S+))?)");
    for (const std::string& line : split(help.out, '\n')) {
        std::smatch m;
        if (!std::regex_search(line, m, head))
            continue;
        listed_option& option = listed[m[1]];
        option.takes_value = m[2].matched;
        // A word option shows its words joined by '|'; the others a placeholder in capitals.
        if (option.takes_value && m[3].str().find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
            option.words = sorted(split(m[3], '|'));
        // The map sorts by name and merges repeats, so the order of the lines is kept separately.
        // The last comparison then also fails on an option listed twice.
        order.push_back(m[1]);
    }
    expect_agreement("--help", listed, named_words);
    std::vector<std::string> table_order;
    for (const option_spec& row : option_table())
        table_order.push_back(row.name);
    EXPECT_EQ(table_order, order);
}

// The man page's OPTIONS: each .TP followed by ".B \-\-name", ".BI \-\-name= value" or
// ".BR \-\-name= { word | word }".
TEST(option_documents, man_page_lists_the_table)
{
    const std::string page = testing_support::read_file(MAN_PAGE);
    const std::size_t start = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(std::string::npos, start);
    // The search starts one past the heading's newline, or it would find the OPTIONS heading
    // again. If no section follows, end is npos and substr takes the rest of the page.
    const std::size_t end = page.find("\n.SH ", start + 1);
    const std::vector<std::string> lines = split(page.substr(start, end - start), '\n');
    option_list listed;
    // The bound leaves room for lines[i + 1], so a .TP on the last line is not read past.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP")
            continue;
        // The page writes its hyphens as \-, which must become plain ones before names can be
        // compared. ".BI \-\-jobs= N" turns into the tokens .BI, --jobs= and N.
        std::string item = std::regex_replace(lines[i + 1], std::regex(R"(\\-)"), "-");
        std::vector<std::string> tokens = words_in(item);
        ASSERT_GE(tokens.size(), 2u) << lines[i + 1];
        std::string name = tokens[1];
        ASSERT_EQ(0u, name.rfind("--", 0)) << lines[i + 1];
        listed_option option;
        option.takes_value = name.back() == '=';
        // Cuts the two dashes and, where present, the equals sign: --jobs= has 7 characters, and 7
        // - 2 - 1 leaves the 4 of jobs.
        name = name.substr(2, name.size() - 2 - (option.takes_value ? 1 : 0));
        // Without a brace, open is the end iterator and the loop does not run, so the option keeps
        // no words. That is why the loop starts at the brace and skips it, rather than starting at
        // open + 1.
        const auto open = std::find(tokens.begin(), tokens.end(), "{");
        for (auto word = open; word != tokens.end() && *word != "}"; ++word)
            if (word != open && *word != "|")
                option.words.push_back(*word);
        option.words = sorted(option.words);
        listed[name] = option;
    }
    expect_agreement("man page", listed, named_words);
}

// The completion's three lists: the options that take a value (_planeview_takes_value), the words each
// one's value completes to (the cases of _planeview_viewer), and the options offered after "-".
TEST(option_documents, completion_lists_the_table)
{
    const std::string script = testing_support::read_file(COMPLETION_SCRIPT);
    std::smatch m;

    // Captures the pattern of the first case branch, up to its closing parenthesis. White space is
    // then removed, so that "-o | --output" splits at the bar into -o and --output.
    ASSERT_TRUE(std::regex_search(script, m, std::regex(R"(_planeview_takes_value\(\) \{\s*case \$1 in\s*([^)]*)\))")));
    std::vector<std::string> taking;
    for (const std::string& name : split(std::regex_replace(m[1].str(), std::regex(R"(\s)"), ""), '|'))
        taking.push_back(name);
    std::vector<std::string> expected_taking;
    for (const option_spec& row : option_table())
        if (row.kind != value_kind::none) {
            // An option with a letter must appear in both forms: output adds --output and also -o.
            // A letter of 0 means that there is no short form.
            expected_taking.push_back("--" + row.name);
            if (row.letter != 0)
                expected_taking.push_back(std::string{'-', row.letter});
        }
    EXPECT_EQ(sorted(expected_taking), sorted(taking)) << "_planeview_takes_value";

    const std::size_t viewer = script.find("_planeview_viewer() {");
    ASSERT_NE(std::string::npos, viewer);
    // A named string, because the matches and the iterator below point into it. Starting at the
    // function keeps earlier uses of _planeview_words from being found.
    const std::string body = script.substr(viewer);
    ASSERT_TRUE(std::regex_search(body, m, std::regex(R"re(_planeview_words "(--[^"]*)")re")));
    option_list listed;
    // The trailing = tells whether an option takes a value: --jobs= is stored as jobs with true,
    // --tall as tall with false. The bare -- is no option and is passed over.
    for (const std::string& offered : words_in(m[1])) {
        if (offered == "--")
            continue;
        const bool takes_value = offered.back() == '=';
        listed[offered.substr(2, offered.size() - 2 - (takes_value ? 1 : 0))].takes_value = takes_value;
    }
    // The value cases: "--name) _planeview_words "w1 w2" ...", "--name) COMPREPLY=()" or directories.
    std::map<std::string, std::string> value_cases;
    // Group 1 is the long name and group 2 the rest of the line. The next line is included only if
    // it calls _planeview_files, so a list of words must stand on the same line as its case to be
    // seen.
    const std::regex value_case(R"(\n\s*(?:-[a-z] \| )?--([a-z-]+)\)([^\n]*(\n[^\n]*_planeview_files( -d)?)?))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), value_case); it != std::sregex_iterator(); ++it)
        value_cases[(*it)[1]] = (*it)[2];
    for (auto& [name, option] : listed) {
        const auto found = value_cases.find(name);
        if (!option.takes_value) {
            EXPECT_EQ(value_cases.end(), found) << "--" << name << " takes no value but has a value case";
            continue;
        }
        if (found == value_cases.end()) {
            ADD_FAILURE() << "--" << name << " has no value case";
            continue;
        }
        std::smatch words;
        // A case without _planeview_words leaves the words empty, which is right for directories,
        // files and counts with nothing to offer.
        if (std::regex_search(found->second, words, std::regex(R"re(_planeview_words "([^"]*)")re")))
            option.words = sorted(words_in(words[1]));
        // The row stays null for an option the table does not have. The checks of its kind are
        // then skipped, and expect_agreement reports the name.
        const option_spec* row = nullptr;
        for (const option_spec& r : option_table())
            if (r.name == name)
                row = &r;
        if (row && row->kind == value_kind::directory) {
            EXPECT_NE(std::string::npos, found->second.find("_planeview_files -d")) << "--" << name;
        }
        // The plain call is a prefix of the one with -d, so finding it is not enough: the form for
        // directories has to be ruled out as well.
        if (row && row->kind == value_kind::file) {
            EXPECT_NE(std::string::npos, found->second.find("_planeview_files")) << "--" << name;
            EXPECT_EQ(std::string::npos, found->second.find("_planeview_files -d")) << "--" << name;
        }
    }
    // Counts differ from the other two documents: the completion suggests the values in
    // row.offered, where --help and the man page name no words.
    expect_agreement("completion", listed, [](const option_spec& row) {
        return row.kind == value_kind::count ? row.offered : named_words(row);
    });
}

} // namespace
} // namespace planeview
