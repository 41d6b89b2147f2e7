/*
 * Reads the command line's options into a viewer_options and writes their part of the help.
 * getopt_long cuts argv into option codes; a switch stores flags directly and sends the values
 * that need checking to small parsers, which store a value only once it has passed. The first bad
 * option ends the parse with a one-line reason for the caller to report. The parse works through
 * getopt's global variables, so two threads must not run it at once. The names after the options
 * are left to the caller, who finds them through first_name.
 */
#include "viewer/options.h"

#include <cstdio>
#include <string_view>

#include <getopt.h>

#include "viewer/report.h"

namespace planeview {

namespace {

// Long-option codes, above every character so that they cannot be mistaken for a short option.
enum option_code : int {
    // misuse() tells long options from short ones by optopt >= opt_display, so opt_display must
    // stay the smallest code.
    opt_display = 256, opt_save, opt_palette, opt_help, opt_version, opt_input, opt_no_limit, opt_replace, opt_tall,
    opt_graphics, opt_thumbnail, opt_batch, opt_jobs
};

// The null third member makes getopt_long return the fourth, so an option reaches the switch in
// parse_options under its own code. A new option needs a row here, a case there and its lines in
// write_option_help. getopt_long also takes an unambiguous prefix, such as --pal for --palette, so
// a new name can make a prefix ambiguous that worked before. The row of zeros ends the table and
// must stay last.
constexpr option long_options[] = {
    {"display", required_argument, nullptr, opt_display},
    {"save", required_argument, nullptr, opt_save},
    {"palette", required_argument, nullptr, opt_palette},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"input", required_argument, nullptr, opt_input},
    {"no-limit", no_argument, nullptr, opt_no_limit},
    {"replace", no_argument, nullptr, opt_replace},
    {"tall", no_argument, nullptr, opt_tall},
    {"graphics", required_argument, nullptr, opt_graphics},
    {"thumbnail", required_argument, nullptr, opt_thumbnail},
    {"batch", no_argument, nullptr, opt_batch},
    {"jobs", required_argument, nullptr, opt_jobs},
    {nullptr, 0, nullptr, 0},
};

// Accepts the automatic name besides the names that find_display knows. A refused value leaves
// display as it was.
bool parse_display(const std::string& value, std::string& display)
{
    if (value != automatic_name && !find_display(value))
        return false;
    display = value;
    return true;
}

// The --display lines of --help: one line for each display of the table, its continuation lines
// indented under its text.
std::string display_help()
{
    constexpr std::string_view indent = "                     ";
    constexpr std::size_t name_width = 10;
    std::string help = "  --display=" + display_names("|", "|") + "\n" +
                       "                   where the pictures are shown; auto (the default) takes\n"
                       "                   the first of these that suits the host and opens:\n";
    for (const display_entry& row : display_table()) {
        const std::string name = row.name;
        // Pads the name to name_width, so that the texts line up: a name of 4 characters gets 6
        // spaces. The subtraction is unsigned, so a display's name may have at most 10 characters.
        help.append(indent).append(name).append(name_width - name.size(), ' ');
        // A display left out of this build keeps its line, with a note in place of its text. The
        // text is copied character by character because a line break in it must be followed by the
        // indent and an empty name column.
        for (const char c : std::string_view(row.built ? row.help : "not in this build")) {
            help += c;
            if (c == '\n')
                help.append(indent).append(name_width, ' ');
        }
        help += '\n';
    }
    return help;
}

// A value named in names: stored in choice, or false when value names none.
template <typename T, std::size_t N>
bool parse_named(const std::string& value, const std::pair<const char*, T> (&names)[N], T& choice)
{
    // The comparison is exact, so "Gray" does not match "gray". When nothing matches, choice keeps
    // its earlier value, which is the default if the option was not given before.
    for (const auto& [name, named] : names)
        if (value == name) {
            choice = named;
            return true;
        }
    return false;
}

bool parse_palette(const std::string& value, palette& colours)
{
    static const std::pair<const char*, palette> names[] = {{"gray", palette::gray}, {"z100", palette::z100}};
    return parse_named(value, names, colours);
}

bool parse_input(const std::string& value, input_choice& choice)
{
    static const std::pair<const char*, input_choice> names[] = {
        {"auto", input_choice::automatic}, {"raw", input_choice::raw},
        {"stream", input_choice::stream},  {"pgm", input_choice::pgm}, {"png", input_choice::png}};
    return parse_named(value, names, choice);
}

// A count from 1 to most_jobs, in decimal digits alone.
bool parse_jobs(const std::string& value, int& jobs)
{
    // With digits alone and at most four of them, std::stoi can neither throw nor overflow, and
    // signs and spaces are refused. "1025" passes here and fails the range check below; "0001"
    // passes both and gives 1.
    if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(value);
    if (n < 1 || n > most_jobs)
        return false;
    // Stored values start at 1, which leaves 0 in viewer_options to mean that --jobs was not
    // given.
    jobs = n;
    return true;
}

bool parse_graphics(const std::string& value, graphics_choice& choice)
{
    static const std::pair<const char*, graphics_choice> names[] = {
        {"auto", graphics_choice::automatic}, {"kitty", graphics_choice::kitty},
        {"sixels", graphics_choice::sixels},  {"iterm2", graphics_choice::iterm2},
        {"symbols", graphics_choice::symbols}};
    return parse_named(value, names, choice);
}

// A thumbnail's size in pixels: decimal digits, 1 to largest_thumbnail.
bool parse_size(const std::string& value, int& size)
{
    constexpr int largest_thumbnail = 100000;  // far beyond any thumbnail size in use (1024)
    // Six characters are enough for 100000 and keep n at 999999 or less, so the sum below cannot
    // overflow an int.
    if (value.empty() || value.size() > 6)
        return false;
    int n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
        // Each digit moves the earlier ones up one place: "128" gives 1, then 12, then 128.
        n = n * 10 + (c - '0');
    }
    // Zero has to be refused, since main takes a thumbnail_size of 0 to mean that no thumbnail was
    // asked for.
    if (n < 1 || n > largest_thumbnail)
        return false;
    size = n;
    return true;
}

// The reason getopt_long gave '?' or ':' for the argument before optind, and where to look.
std::string misuse(int code, const char* argument)
{
    // A std::string must not be built from a null pointer, and the caller passes null when it has
    // no argument to show.
    const std::string shown = argument ? argument : "";
    std::string reason;
    // The order of the tests matters. A missing value also leaves the long option's code in
    // optopt, so ':' has to be tested first, or a bare --save would be said to take no value.
    // After that, a code from 256 up is a flag given a value, as in --tall=1; a smaller one above
    // 0 is an unknown short option's character; and 0 is a long option that getopt_long could not
    // match.
    if (code == ':')
        reason = "option '" + shown + "' needs a value";
    else if (optopt >= opt_display)
        reason = "option '" + shown + "' takes no value";
    else if (optopt > 0)
        reason = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    else
        reason = "unknown option '" + shown + "'";
    return reason + "; " + program_name() + " --help tells more";
}

} // namespace

// When an option is given twice, the later value replaces the earlier one. On a bad result, the
// options before the bad one are already stored, so the caller should not go on with them.
option_result parse_options(int argc, char** argv, viewer_options& options, std::string& error)
{
    optind = 0;  // full reset, so that the parse can be repeated
    opterr = 0;  // the messages are ours
    // '+': the first non-option ends the options; ':': a missing value is told apart.
    for (;;) {
        // The options end at the first file name, so in "--tall a.raw --batch" the last word is
        // taken as a name. getopt_long returns -1 there, after "--", or at the end of argv.
        const int code = getopt_long(argc, argv, "+:", long_options, nullptr);
        if (code == -1)
            break;
        // optarg is null for an option without a value. "--save=" gives an empty string instead,
        // which the --save case refuses.
        const std::string value = optarg ? optarg : "";
        switch (code) {
        case opt_display:
            if (!parse_display(value, options.display.display)) {
                error = "bad value '" + value + "' for --display (" + display_names(", ", " or ") + ")";
                return option_result::bad;
            }
            // Kept apart from display.display, which holds a default too: the check after the loop
            // must know whether --display was given at all.
            options.display_value = value;
            break;
        case opt_save:
            if (value.empty()) {
                error = "--save needs a directory";
                return option_result::bad;
            }
            options.save_directory = value;
            break;
        case opt_palette:
            if (!parse_palette(value, options.display.colours)) {
                error = "bad value '" + value + "' for --palette (gray or z100)";
                return option_result::bad;
            }
            break;
        case opt_input:
            if (!parse_input(value, options.inputs)) {
                error = "bad value '" + value + "' for --input (auto, raw, stream, pgm or png)";
                return option_result::bad;
            }
            break;
        case opt_graphics:
            if (!parse_graphics(value, options.display.graphics)) {
                error = "bad value '" + value + "' for --graphics (auto, kitty, sixels, iterm2 or symbols)";
                return option_result::bad;
            }
            break;
        case opt_thumbnail:
            if (!parse_size(value, options.thumbnail_size)) {
                // The range is written out by hand and has to follow largest_thumbnail, as the
                // names listed in the other messages have to follow their parsers' tables.
                error = "bad value '" + value + "' for --thumbnail (a size in pixels, 1 to 100000)";
                return option_result::bad;
            }
            break;
        case opt_jobs:
            if (!parse_jobs(value, options.jobs)) {
                error = "bad value '" + value + "' for --jobs (a count from 1 to " + std::to_string(most_jobs) + ")";
                return option_result::bad;
            }
            break;
        case opt_batch:
            options.batch = true;
            break;
        case opt_no_limit:
            options.no_limit = true;
            break;
        case opt_replace:
            options.replace = true;
            break;
        case opt_tall:
            options.tall = true;
            break;
        // Help and version end the parse at once: a bad option after them goes unnoticed, while
        // one before them is reported instead.
        case opt_help:
            return option_result::help;
        case opt_version:
            return option_result::version;
        default:
            // getopt_long has moved optind past a long option by now, so the argument before it is
            // the one to show. The bounds keep the index within argv.
            error = misuse(code, optind > 0 && optind <= argc ? argv[optind - 1] : nullptr);
            return option_result::bad;
        }
    }
    // Checked after the loop because --batch and --display may come in either order. Only "none"
    // agrees with a batch; even an explicit --display=auto is refused.
    if (options.batch && !options.display_value.empty() && options.display_value != "none") {
        error = "--batch shows nothing: it does not go with --display=" + options.display_value;
        return option_result::bad;
    }
    // For "planeview --tall a.raw" this is 2. It equals argc when no name follows the options.
    options.first_name = optind;
    return option_result::run;
}

void write_option_help()
{
    std::fputs("\n"
               "A file named - is standard input; keys then come from the terminal or window.\n"
               "Options, before the file names (-- ends them; ./-x names a file -x):\n",
               stdout);
    // This part is built from the display table, so it follows the build. The rest is fixed text:
    // the values and limits it names must be changed by hand along with the parsers.
    std::fputs(display_help().c_str(), stdout);
    std::fputs("  --graphics=auto|kitty|sixels|iterm2|symbols\n"
               "                   how the terminal draws: auto (the default) asks the terminal\n"
               "                   and reads its environment; the others force one, for a\n"
               "                   terminal that answers wrongly\n"
               "  --input=auto|raw|stream|pgm|png\n"
               "                   how files are read; auto (the default) reads a name ending\n"
               "                   in .vis that starts with @ as a stream file, one ending in\n"
               "                   .pgm that starts with P5 as a PGM (width 256, maxval 255),\n"
               "                   a PNG as a photo (gray, framed to 256 x 225), refuses JPEG,\n"
               "                   GIF, TIFF, BMP and WebP, and reads every other file as a raw\n"
               "                   image; - (standard input, one picture) without the names:\n"
               "                   P5 and a space a PGM, @A a stream; the others force one kind\n"
               "  --batch          no display and no keys: every name is taken, each picture\n"
               "                   drawn on a cleared screen (and saved, with --save); a file\n"
               "                   that fails is named on standard error and the run goes on;\n"
               "                   a summary at the end; status 1 when any failed\n"
               "  --jobs=N         pictures drawn at once in a batch (default: one for each\n"
               "                   processor); the output is the same for any N\n"
               "  --no-limit       take every name and every match of a pattern; without it\n"
               "                   the list stops at 19 files, with a warning\n"
               "  --save=DIR       save each picture as DIR/NAME.png (NAME: the file's base name\n"
               "                   without its extension; existing files are kept, -2, -3, ... added),\n"
               "                   640 x 225, its pixels marked as twice as tall as wide\n"
               "  --replace        a snapshot replaces an existing DIR/NAME.png (atomically);\n"
               "                   never one that this run wrote\n"
               "  --tall           snapshots of 640 x 450, every row twice, as the screen shows them\n"
               "  --thumbnail=SIZE IN OUT\n"
               "                   no display: write a PNG thumbnail of IN (its name taken as it\n"
               "                   is) to OUT, the screen's shape within SIZE x SIZE pixels, at\n"
               "                   most 640 x 450; --input and --palette apply\n"
               "  --palette=gray|z100\n"
               "                   eight grays (the default), or the Z-100's eight colours\n"
               "  --help           show this text\n"
               "  --version        show the version\n",
               stdout);
}

} // namespace planeview
