// The converters' command line, form by form: options wherever they stand before --, - for the standard
// streams, names that begin with '-', unknown options, and the name the programs were run under.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/converters/converter_programs.h"

namespace {

using namespace converter_tests;
using testing_support::program_result;

struct program_case {
    const char* name;
    std::string program;
    std::string input;      // a small picture in the program's input format
    std::string converted;  // what the program makes of it
    std::string usage;      // the usage text under the program's own name
};

std::vector<program_case> programs()
{
    return {
        {"strip", strip_program, std::string("@A\x04\x08\x83" "B"), "\x10\x20\x20\x20\x20",
         "Usage: strip  file1 file2\n\n\n\t converts Vistrel file1 into raw binary file 2 \n\n"},
        {"rawtovis", rawtovis_program, "\x10\x20\x30", "@A\x04\x08\x0c" "B",
         "Usage: rawtovis  file1 file2\n\n\n\t converts raw binary file1 into Vistrel file 2 \n\n"},
    };
}

// Files in the working directory of every case: the input under three names, and a file that no
// refused command line may empty.
std::map<std::string, std::string> fixture_files(const program_case& p)
{
    return {{"in", p.input}, {"-", p.input}, {"-x", p.input}, {"keep", "kept"}};
}

// What a case expects. In out and err, {U} stands for the usage text, {W} for the converted picture,
// {P} for the program's name; out "{HELP}" for the help text.
struct form {
    const char* what;
    std::string command;  // after the program, for bash; may redirect
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> made;  // files added or changed; every other fixture stays
};

// The line after the usage text that names an unknown option.
std::string unknown(const std::string& option)
{
    return "{U}{P}: unknown option '" + option + "'; {P} --help tells more\n";
}

std::vector<form> forms()
{
    return {
        {"help_alone", "--help", 0, "{HELP}", "", {}},
        {"help_after_the_names", "in out --help", 0, "{HELP}", "", {}},
        {"help_between_the_names", "in --help out", 0, "{HELP}", "", {}},
        {"help_abbreviated", "--he", 0, "{HELP}", "", {}},
        {"version_alone", "--version", 0, "{P} (planeview) " PLANEVIEW_VERSION "\n", "", {}},
        {"version_after_the_names", "in keep --version", 0, "{P} (planeview) " PLANEVIEW_VERSION "\n", "", {}},
        {"help_first_of_both", "--help --version", 0, "{HELP}", "", {}},
        {"unknown_long_option", "--bogus in out", 2, "", unknown("--bogus"), {}},
        {"unknown_option_after_the_names", "in keep --bogus", 2, "", unknown("--bogus"),
         {}},
        {"unknown_short_option", "-h", 2, "", unknown("-h"), {}},
        {"unknown_letters", "in keep -xv", 2, "", unknown("-xv"), {}},
        {"value_to_an_option_without_one", "--help=yes in out", 2, "",
         unknown("--help=yes"), {}},
        {"unknown_before_help", "--bogus --help", 2, "", unknown("--bogus"), {}},
        {"control_characters_escaped", "$'-\\e[2J' in out", 2, "", unknown("-\\e[2J"),
         {}},
        {"no_names", "", 2, "{U}", "", {}},
        {"one_name", "in", 2, "{U}", "", {}},
        {"three_names", "in out more", 2, "{U}", "", {}},
        {"options_end_at_double_dash", "-- --help out", 1, "Cant Open Input File\n\n",
         "{P}: --help: No such file or directory\n", {}},
        {"dash_name_after_double_dash", "-- -x out", 0, "", "", {{"out", "{W}"}}},
        {"double_dash_between_the_names", "in -- out", 0, "", "", {{"out", "{W}"}}},
        {"double_dash_after_the_names", "in out --", 0, "", "", {{"out", "{W}"}}},
        {"dash_name_as_a_path", "./-x out", 0, "", "", {{"out", "{W}"}}},
        {"file_named_dash_as_a_path", "./- out", 0, "", "", {{"out", "{W}"}}},
        {"output_named_with_a_dash", "in ./-y", 0, "", "", {{"-y", "{W}"}}},
        {"standard_input", "- out <in", 0, "", "", {{"out", "{W}"}}},
        {"standard_input_from_a_pipe", "- out < <(cat in)", 0, "", "", {{"out", "{W}"}}},
        {"standard_output", "in -", 0, "{W}", "", {}},
        {"both_standard_streams", "- - <in", 0, "{W}", "", {}},
        {"standard_output_appends_as_redirected", "in - >>keep", 0, "", "", {{"keep", "kept{W}"}}},
        {"standard_input_is_the_output", "- keep <keep", 1, "Input And Output Are The Same File\n\n",
         "{P}: keep: the same file as -\n", {}},
        {"standard_output_is_the_input", "keep - >>keep", 1, "", "Input And Output Are The Same File\n\n"
                                                                 "{P}: -: the same file as keep\n", {}},
        {"standard_input_closed", "- out <&-", 1, "Cant Open Input File\n\n", "{P}: -: standard input is closed\n", {}},
        {"standard_output_closed", "in - >&-", 1, "", "Cant Open Output File\n\n{P}: -: standard output is closed\n",
         {}},
        {"standard_input_a_directory", "- out <.", 1, "Cant Open Input File\n\n", "{P}: -: Is a directory\n", {}},
    };
}

std::string filled(std::string text, const program_case& p)
{
    const std::pair<std::string, std::string> marks[] = {{"{U}", p.usage}, {"{W}", p.converted}, {"{P}", p.name}};
    for (const auto& [mark, value] : marks)
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

std::map<std::string, std::string> directory_contents(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename()] = read_file(entry.path());
    return files;
}

struct form_case {
    program_case program;
    form f;
};

void PrintTo(const form_case& c, std::ostream* os) { *os << c.program.name << " " << c.f.command; }

class argument_forms : public testing::TestWithParam<form_case> {};

TEST_P(argument_forms, status_streams_and_files)
{
    const program_case& p = GetParam().program;
    const form& f = GetParam().f;
    temp_dir dir;
    std::map<std::string, std::string> expected_files = fixture_files(p);
    for (const auto& [name, content] : expected_files)
        write_file(dir / name, content);
    for (const auto& [name, content] : f.made)
        expected_files[name] = filled(content, p);

    // Run under its own name, as an installed program is: argv[0] is p.name.
    const std::string command = "exec -a " + std::string(p.name) + " '" + p.program + "' " + f.command;
    const program_result r = run_program({"/bin/bash", "-c", command}, "/dev/null", dir.path());

    EXPECT_EQ(f.status, r.status);
    if (f.out == "{HELP}") {
        EXPECT_EQ(0u, r.out.rfind(p.usage, 0)) << r.out;
        for (const char* word : {"file1", "file2", "- reads standard input", "- writes", "--help", "--version", "--"})
            EXPECT_NE(std::string::npos, r.out.find(word, p.usage.size())) << word;
    } else {
        EXPECT_EQ(filled(f.out, p), r.out);
    }
    EXPECT_EQ(filled(f.err, p), r.err);
    EXPECT_EQ(expected_files, directory_contents(dir.path()));
}

std::vector<form_case> all_forms()
{
    std::vector<form_case> cases;
    for (const program_case& p : programs())
        for (const form& f : forms())
            cases.push_back({p, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(converters, argument_forms, testing::ValuesIn(all_forms()),
                         [](const testing::TestParamInfo<form_case>& info) {
                             return std::string(info.param.program.name) + "_" + info.param.f.what;
                         });

// Usage, messages and --version say the name the program was run under, such as an installed pv-strip;
// the fixed words around it stay.
TEST(converter_names, follow_the_name_as_run)
{
    temp_dir dir;
    for (const program_case& p : programs()) {
        const std::string installed = "pv-" + std::string(p.name);
        std::filesystem::create_symlink(p.program, dir / installed);
        const std::string usage = "Usage: " + installed + p.usage.substr(p.usage.find(' ', 7));

        EXPECT_EQ(usage, run_program({dir / installed}).out);
        EXPECT_EQ(installed + " (planeview) " PLANEVIEW_VERSION "\n", run_program({dir / installed, "--version"}).out);
        EXPECT_EQ(0u, run_program({dir / installed, "--help"}).out.rfind(usage, 0));
        const program_result missing = run_program({dir / installed, dir / "missing", dir / "out"});
        EXPECT_EQ(installed + ": " + (dir / "missing") + ": No such file or directory\n", missing.err);
        const program_result refused = run_program({dir / installed, "--bogus"});
        std::string told = usage;
        told.append(installed).append(": unknown option '--bogus'; ").append(installed).append(" --help tells more\n");
        EXPECT_EQ(told, refused.err);
    }
}

} // namespace
