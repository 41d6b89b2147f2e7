// The command lines of the three programs on any arguments: a usage error with its reason, or a
// setting, never a crash.
// planeview (parse_options, then option_conflict):
// - A refusal has a reason, of one line as report() shows it (controls escaped); a conflict too.
// - Parsed twice, the same: nothing is left over from one parse to the next.
// - Settings within what the options give: counts in their ranges, the display one of the table's.
// - The names start after "--" or at the first argument that is no option ("-" is a name).
// - The settings written back as one option each ("--name=value") parse to the same settings.
// strip and rawtovis (read_command_line), against a model of their rules: --help and --version, or a
// unique abbreviation of either, without a value, wherever they stand before "--"; any other argument
// that starts with '-' (but "-") an unknown option; exactly two names, in order, to convert.
// Input: the arguments after the program's name, each ended by a NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/command_line.h"
#include "fuzz/require.h"
#include "text/escape_controls.h"
#include "viewer/option_conflicts.h"
#include "viewer/option_table.h"
#include "viewer/options.h"

namespace {

using fuzzing::require;
using planeview::option_id;
using planeview::viewer_options;

// A reason that report() shows on one line.
bool one_line(const std::string& reason)
{
    return !reason.empty() && planeview::text::escape_controls(reason).find('\n') == std::string::npos;
}

bool same_settings(const viewer_options& a, const viewer_options& b)
{
    return a.display.display == b.display.display && a.display.colours == b.display.colours &&
           a.display.graphics == b.display.graphics && a.save_directory == b.save_directory && a.inputs == b.inputs &&
           a.no_limit == b.no_limit && a.replace == b.replace && a.tall == b.tall &&
           a.thumbnail_size == b.thumbnail_size && a.batch == b.batch && a.display_value == b.display_value &&
           a.jobs == b.jobs;
}

// The word of row that stands for code.
std::string word_of(option_id id, int code)
{
    for (const planeview::named_value& named : planeview::option_row(id).words)
        if (named.code == code)
            return named.word;
    require(false, "a setting that no word of its option gives");
    return "";
}

bool in_range(int n, option_id id)
{
    const planeview::count_range range = planeview::option_row(id).counts;
    return n == 0 || (n >= range.least && n <= range.most);
}

// One option for each setting that differs from a new viewer_options.
std::vector<std::string> written_back(const viewer_options& o)
{
    const viewer_options fresh;
    std::vector<std::string> args;
    const auto option = [&](option_id id, const std::string& value) {
        args.push_back("--" + planeview::option_row(id).name + (value.empty() ? "" : "=" + value));
    };
    if (!o.display_value.empty())
        option(option_id::display, o.display_value);
    if (o.display.graphics != fresh.display.graphics)
        option(option_id::graphics, word_of(option_id::graphics, static_cast<int>(o.display.graphics)));
    if (o.inputs != fresh.inputs)
        option(option_id::input, word_of(option_id::input, static_cast<int>(o.inputs)));
    if (o.display.colours != fresh.display.colours)
        option(option_id::palette, word_of(option_id::palette, static_cast<int>(o.display.colours)));
    if (o.jobs != 0)
        option(option_id::jobs, std::to_string(o.jobs));
    if (o.thumbnail_size != 0)
        option(option_id::thumbnail, std::to_string(o.thumbnail_size));
    if (!o.save_directory.empty())
        option(option_id::save, o.save_directory);
    const std::pair<bool, option_id> flags[] = {{o.batch, option_id::batch},
                                                {o.no_limit, option_id::no_limit},
                                                {o.replace, option_id::replace},
                                                {o.tall, option_id::tall}};
    for (const auto& [set, id] : flags)
        if (set)
            option(id, "");
    return args;
}

std::vector<char*> pointers(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

planeview::option_result parse(std::vector<std::string> args, viewer_options& options, std::string& error)
{
    std::vector<char*> argv = pointers(args);
    return planeview::parse_options(static_cast<int>(args.size()), argv.data(), options, error);
}

void check_viewer(const std::vector<std::string>& args)
{
    viewer_options options;
    std::string error;
    const planeview::option_result result = parse(args, options, error);
    viewer_options again;
    std::string error_again;
    require(parse(args, again, error_again) == result && error_again == error &&
                (result != planeview::option_result::run ||
                 (same_settings(again, options) && again.first_name == options.first_name)),
            "planeview's options parse otherwise the second time");
    if (result == planeview::option_result::bad) {
        require(one_line(error), "a refusal without a reason of one line");
        return;
    }
    if (result != planeview::option_result::run)
        return;

    const int argc = static_cast<int>(args.size());
    require(options.first_name >= 1 && options.first_name <= argc, "the names start outside the arguments");
    if (options.first_name < argc) {
        const std::string& first = args[static_cast<std::size_t>(options.first_name)];
        require(args[static_cast<std::size_t>(options.first_name) - 1] == "--" || first == "-" || first[0] != '-',
                "the names start at an option");
    }
    require(in_range(options.jobs, option_id::jobs) && in_range(options.thumbnail_size, option_id::thumbnail),
            "a count outside its option's range");
    bool known_display = false;
    for (const planeview::named_value& named : planeview::option_row(option_id::display).words)
        known_display = known_display || named.word == options.display.display;
    require(known_display, "a display that is not in the table");

    const std::string conflict = planeview::option_conflict(options, argc - options.first_name);
    require(conflict.empty() || one_line(conflict), "a conflict without a reason of one line");

    std::vector<std::string> canonical{"planeview"};
    for (std::string& a : written_back(options))
        canonical.push_back(std::move(a));
    canonical.push_back("--");
    viewer_options reparsed;
    require(parse(canonical, reparsed, error) == planeview::option_result::run && same_settings(reparsed, options) &&
                reparsed.first_name == static_cast<int>(canonical.size()),
            "the settings written back as options parse otherwise");
}

using planeview::convert::command_line;

// The converters' rules, written out.
command_line model_converter(const std::vector<std::string>& args)
{
    command_line line;
    std::vector<std::size_t> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            for (std::size_t k = i + 1; k < args.size(); ++k)
                files.push_back(k);
            break;
        }
        if (a.empty() || a[0] != '-' || a == "-") {
            files.push_back(i);
            continue;
        }
        if (a.size() > 2 && a[1] == '-' && a.find('=') == std::string::npos) {
            const std::string_view name = std::string_view(a).substr(2);
            const bool help = std::string_view("help").starts_with(name);
            const bool version = std::string_view("version").starts_with(name);
            if (help != version) {
                line.what = help ? command_line::action::help : command_line::action::version;
                return line;
            }
        }
        line.what = command_line::action::unknown;
        line.bad = a;
        return line;
    }
    if (files.size() == 2) {
        line.what = command_line::action::convert;
        line.in = args[files[0]].c_str();
        line.out = args[files[1]].c_str();
    }
    return line;
}

void check_converter(std::vector<std::string> args)
{
    const command_line expected = model_converter(args);
    std::vector<char*> argv = pointers(args);
    const command_line line = planeview::convert::read_command_line(static_cast<int>(args.size()), argv.data());
    require(line.what == expected.what, "the converters' command line is read otherwise than its rules say");
    require(line.bad == expected.bad, "the unknown option named is not the one given");
    if (line.what == command_line::action::convert)
        require(std::string_view(line.in) == expected.in && std::string_view(line.out) == expected.out,
                "the two names are not the ones given, in order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"planeview"};
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        args.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    check_viewer(args);
    args[0] = "strip";
    check_converter(args);
    return 0;
}
