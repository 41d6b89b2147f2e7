/*
 * Holds the command line's options as one table of rows and derives the help text from it. Small
 * builder functions fill a row for each kind of value, and make_table lists the rows in the order
 * in which the help prints them. The table is built on first use and then shared, so lookups by
 * id, synopses and help all read the same rows. The words and help of --display come from the
 * display table instead of being written out here.
 */
#include "viewer/option_table.h"

#include <string_view>
#include <utility>

#include "hosts/display_table.h"
#include "machine/frame.h"
#include "render/input_kind.h"

namespace planeview {

namespace {

// Stores an enumerator as its int value, so one row type can hold the words of different enums;
// whoever reads the value has to cast it back to the same enum.
template <typename E>
named_value named(const char* word, E value)
{
    return {word, static_cast<int>(value)};
}

// The words of --display=: auto, then the displays of the table, each one's help on lines of its own
// under the option's, its continuation lines indented under its text.
std::vector<named_value> display_words()
{
    // Each word here carries 0, so a display is told apart by its word and not by its number.
    // Displays that are not in this build are listed too.
    std::vector<named_value> words{{std::string(automatic_name), 0}};
    for (const display_entry& row : display_table())
        words.push_back({row.name, 0});
    return words;
}

// Lays out two columns: two spaces, the name padded to ten, then the text. A continuation line
// gets the same 12 spaces, and option_help puts its own 19 in front of both, so the texts line up
// at column 31.
std::string display_help()
{
    // No display name may be longer than this: the padding below is an unsigned subtraction, which
    // would wrap to a huge count.
    constexpr std::size_t name_width = 10;
    std::string help = "where the pictures are shown; auto (the default) takes\n"
                       "the first of these that suits the host and opens:\n";
    for (const display_entry& row : display_table()) {
        const std::string name = row.name;
        help.append("  ").append(name).append(name_width - name.size(), ' ');
        for (const char c : std::string_view(row.built ? row.help : "not in this build")) {
            help += c;
            if (c == '\n')
                help.append("  ").append(name_width, ' ');
        }
        // Ends the row's last line, so a display's help text comes without a final line end,
        // unlike the help texts in make_table.
        help += '\n';
    }
    return help;
}

// The most --thumbnail takes: far beyond any thumbnail size in use (1024).
constexpr int largest_thumbnail = 100000;

// One row of each kind.
option_spec flag(option_id id, std::string name, std::string help)
{
    // The base of the other builders: it leaves kind, letter and the value fields at their
    // defaults, and the callers then set what their kind needs.
    option_spec row;
    row.id = id;
    row.name = std::move(name);
    row.help = std::move(help);
    return row;
}

option_spec taking_words(option_id id, std::string name, std::vector<named_value> words, std::string help)
{
    option_spec row = flag(id, std::move(name), std::move(help));
    row.kind = value_kind::word;
    row.words = std::move(words);
    return row;
}

// Both callers start their range at 1, which leaves 0 free to mean that the option was not given,
// as the conflict checks assume.
option_spec taking_count(option_id id, std::string name, count_range counts, std::vector<std::string> offered,
                         std::string placeholder, std::string help)
{
    option_spec row = flag(id, std::move(name), std::move(help));
    row.kind = value_kind::count;
    row.counts = counts;
    row.offered = std::move(offered);
    row.placeholder = std::move(placeholder);
    return row;
}

option_spec taking_name(option_id id, std::string name, value_kind kind, std::string placeholder, std::string help)
{
    option_spec row = flag(id, std::move(name), std::move(help));
    row.kind = kind;
    row.placeholder = std::move(placeholder);
    return row;
}

// Wraps a finished row, so that a short form can be added to any kind of option without another
// parameter on each builder.
option_spec with_letter(option_spec row, char letter)
{
    row.letter = letter;
    return row;
}

// A new option_id needs a row here, because option_row falls back to the first row for an id it
// does not find. Each help text ends with a line end, which option_help relies on to start the
// next option on a new line.
std::vector<option_spec> make_table()
{
    return {
        taking_words(option_id::display, "display", display_words(), display_help()),
        taking_words(option_id::graphics, "graphics",
                     {named("auto", graphics_choice::automatic), named("kitty", graphics_choice::kitty),
                      named("sixels", graphics_choice::sixels), named("iterm2", graphics_choice::iterm2),
                      named("symbols", graphics_choice::symbols)},
                     "how the terminal draws: auto (the default) asks the terminal\n"
                     "and reads its environment; the others force one, for a\n"
                     "terminal that answers wrongly\n"),
        taking_words(option_id::input, "input",
                     {named("auto", input_choice::automatic), named("raw", input_choice::raw),
                      named("stream", input_choice::stream), named("pgm", input_choice::pgm),
                      named("png", input_choice::png), named("jpeg", input_choice::jpeg),
                      named("webp", input_choice::webp)},
                     "how files are read; auto (the default) reads a name ending\n"
                     "in .vis that starts with @ as a stream file, one ending in\n"
                     ".pgm that starts with P5 as a PGM (width 256, maxval 255),\n"
                     "a PNG, JPEG or WebP as a photo (gray, framed to 256 x 225),\n"
                     "refuses GIF, TIFF and BMP, and reads every other file as a\n"
                     "raw image; - (standard input, one picture) without the names:\n"
                     "P5 and a space a PGM, @A a stream; the others force one kind\n"),
        flag(option_id::batch, "batch",
             "no display and no keys: every name is taken, each picture\n"
             "drawn on a cleared screen (and saved, with --save); a file\n"
             "that fails is named on standard error and the run goes on;\n"
             "a summary at the end; status 1 when any failed\n"),
        flag(option_id::sheet, "sheet",
             "a contact sheet of the pictures named, with --output=FILE\n"
             "(FILE, then FILE-2, ... : 30 a page) or --save=DIR\n"
             "(DIR/sheet.png, sheet-2.png, ...), else on the terminal a\n"
             "page at a time (space: the next, Return: the end) or in\n"
             "the window (arrows select, Return opens, Escape comes\n"
             "back, q ends): each picture's 160 x 113 cell drawn as a\n"
             "batch draws, its name under it, a failed file marked;\n"
             "status 1 when any failed\n"),
        taking_count(option_id::jobs, "jobs", {1, most_jobs, "a count from"}, {}, "N",
                     "pictures drawn at once in a batch or a sheet (default: one\n"
                     "for each processor); the output is the same for any N\n"),
        flag(option_id::no_limit, "no-limit",
             "take every name and every match of a pattern; without it\n"
             "the list stops at 19 files, with a warning\n"),
        taking_name(option_id::save, "save", value_kind::directory, "DIR",
                    "save each picture as DIR/NAME.png (NAME: the file's base name\n"
                    "without its extension; existing files are kept, -2, -3, ... added),\n"
                    "640 x 225, its pixels marked as twice as tall as wide\n"),
        with_letter(taking_name(option_id::output, "output", value_kind::file, "FILE",
                                "no display: write the PNG of the one picture named to FILE\n"
                                "(replaced whole, or left as it was on a failure), as --save\n"
                                "would save it; - writes it to standard output\n"),
                    'o'),
        flag(option_id::replace, "replace",
             "a snapshot replaces an existing DIR/NAME.png (atomically);\n"
             "never one that this run wrote\n"),
        flag(option_id::tall, "tall", "snapshots of 640 x 450, every row twice, as the screen shows them\n"),
        taking_count(option_id::thumbnail, "thumbnail", {1, largest_thumbnail, "a size in pixels,"},
                     {"128", "256", "512", "1024"}, "SIZE IN OUT",
                     "no display: write a PNG thumbnail of IN (its name taken as it\n"
                     "is) to OUT, the screen's shape within SIZE x SIZE pixels, at\n"
                     "most 640 x 450; --input and --palette apply\n"),
        taking_words(option_id::palette, "palette", {named("gray", palette::gray), named("z100", palette::z100)},
                     "eight grays (the default), or the Z-100's eight colours\n"),
        flag(option_id::help, "help", "show this text\n"),
        flag(option_id::version, "version", "show the version\n"),
    };
}

} // namespace

std::span<const option_spec> option_table()
{
    // Built once, at the first call, and kept until the program ends, so the span and the
    // references from option_row stay valid; the rows must not be changed or moved.
    static const std::vector<option_spec> rows = make_table();
    return rows;
}

const option_spec& option_row(option_id id)
{
    for (const option_spec& row : option_table())
        if (row.id == id)
            return row;
    return option_table().front();  // unreachable: every id has its row
}

// Puts last before the final word and separator before the others, nothing before the first. With
// ", " and " or ", three words a, b, c give "a, b or c", two give "a or b", and one stands alone.
std::string joined_words(const option_spec& row, const std::string& separator, const std::string& last)
{
    std::string joined;
    for (std::size_t i = 0; i < row.words.size(); ++i)
        joined.append(i == 0 ? "" : i + 1 == row.words.size() ? last : separator).append(row.words[i].word);
    return joined;
}

// Gives for example "-o, --output=FILE", "--palette=gray|z100" or plain "--batch". The placeholder
// is printed as it stands, which is how --thumbnail shows its two names after SIZE.
std::string option_synopsis(const option_spec& row)
{
    std::string head =
        (row.letter != 0 ? std::string{'-', row.letter} + ", " : std::string()) + "--" + row.name;
    switch (row.kind) {
    case value_kind::none:
        return head;
    case value_kind::word:
        return head + "=" + joined_words(row, "|", "|");
    case value_kind::count:
    case value_kind::directory:
    case value_kind::file:
        break;
    }
    return head + "=" + row.placeholder;
}

std::string option_help()
{
    // The text of each option starts in this column, on the line of its synopsis when that leaves room.
    constexpr std::size_t text_column = 19;
    const std::string indent(text_column, ' ');
    std::string help = "\n"
                       "A file named - is standard input; keys then come from the terminal or window.\n"
                       "Options, before the file names (-- ends them; ./-x names a file -x):\n";
    for (const option_spec& row : option_table()) {
        const std::string head = "  " + option_synopsis(row);
        help += head;
        // Strictly less, so that at least one space parts synopsis and text. "  --jobs=N" has 10
        // characters and gets 9 spaces; "  -o, --output=FILE" has exactly 19, so its text starts
        // on the next line.
        if (head.size() < text_column)
            help.append(text_column - head.size(), ' ');
        else
            help.append("\n").append(indent);
        for (std::size_t i = 0; i < row.help.size(); ++i) {
            help += row.help[i];
            // The final line end gets no indent, otherwise the next option's synopsis would start
            // at the text column.
            if (row.help[i] == '\n' && i + 1 < row.help.size())
                help += indent;
        }
    }
    return help;
}

} // namespace planeview
