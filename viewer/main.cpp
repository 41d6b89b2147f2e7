// planeview: shows raw gray pictures of 256 samples a row on an emulated Z-100 screen, one after the
// other, a key in between; optionally saves each one as PNG.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "hosts/display_factory.h"
#include "machine/video_memory.h"
#include "process/standard_fds.h"
#include "snapshot/snapshot_writer.h"
#include "text/program_name.h"
#include "viewer/batch.h"
#include "viewer/exit_status.h"
#include "viewer/exparg.h"
#include "viewer/file_loop.h"
#include "viewer/nothing_shown.h"
#include "viewer/options.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"
#include "viewer/thumbnail.h"

using namespace planeview;

namespace {

// The exit status, a failure when standard output did not take what was written to it (a full disk, or
// wrote, and it was closed at the start): output lost is no success. A failure status stays as it is.
int status(exit_status s, bool wrote = false)
{
    const char* reason = nullptr;
    if (wrote && process::was_closed(STDOUT_FILENO))
        reason = std::strerror(EBADF);  // written into the placeholder that stands for it
    else if (std::fflush(stdout) != 0)
        reason = std::strerror(errno);
    else if (std::ferror(stdout))
        reason = "write error";
    if (!reason)
        return static_cast<int>(s);
    report(std::string("cannot write standard output: ") + reason);
    return static_cast<int>(s == exit_status::success ? exit_status::failure : s);
}

// The host as the display factory needs it: the environment, which streams are terminals, and whether
// standard input is a picture rather than the keys.
host_facts gather_host_facts(bool stdin_is_picture)
{
    host_facts host;
    host.stdin_is_picture = stdin_is_picture;
    for (char** entry = environ; entry && *entry; ++entry)
        host.environment.emplace_back(*entry);
    host.stdin_is_terminal = isatty(STDIN_FILENO) != 0;
    host.stdout_is_terminal = isatty(STDOUT_FILENO) != 0;
    return host;
}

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

// Pictures drawn at once in a batch: as asked, else one for each online processor.
int batch_jobs(int asked)
{
    if (asked > 0)
        return asked;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 1 ? 1 : online > most_jobs ? most_jobs : static_cast<int>(online);
}

// The emulated screen lives as long as the program, like the machine's video memory.
emulated_screen machine;

} // namespace

int main(int argc, char** argv)
{
    // A closed standard stream must not lend its number to a picture, a snapshot or the window's
    // connection, and have messages written into it; and "-" for a standard input that was closed is
    // refused, not read as an empty file.
    process::reserve_standard_fds_traceably();
    set_program_name(text::program_name(argc > 0 ? argv[0] : nullptr, "planeview"));
    viewer_options options;
    std::string error;
    switch (parse_options(argc, argv, options, error)) {
    case option_result::bad:
        report(error);
        return status(exit_status::usage);
    case option_result::help:
        write_usage();
        write_option_help();
        return status(exit_status::success, true);
    case option_result::version:
        std::printf("%s %s\n", program_name().c_str(), PLANEVIEW_VERSION);
        return status(exit_status::success, true);
    case option_result::run:
        break;
    }

    if (options.thumbnail_size > 0) {
        if (argc - options.first_name != 2) {
            report("--thumbnail=SIZE takes two file names, the picture and the PNG to write");
            return status(exit_status::usage);
        }
        if (!options.save_directory.empty() || options.tall || options.replace || options.no_limit ||
            options.batch || options.jobs > 0 ||
            options.display.display != automatic_name ||
            options.display.graphics != graphics_choice::automatic) {
            report("--thumbnail writes one PNG and shows nothing: only --input and --palette go with it");
            return status(exit_status::usage);
        }
        return status(write_thumbnail(argv[options.first_name], argv[options.first_name + 1],
                                      options.thumbnail_size, options.display.colours, options.inputs));
    }

    // The program name, then the file names, as the command line would have them without options.
    static char fallback_name[] = "planeview";
    std::vector<char*> arguments{argc > 0 ? argv[0] : fallback_name};
    bool reads_standard_input = false;
    for (int i = options.first_name; i < argc; ++i) {
        // "-" as typed reads standard input; the expansion passes the name through as it is.
        const bool dash = std::strcmp(argv[i], "-") == 0;
        reads_standard_input = reads_standard_input || dash;
        arguments.push_back(dash ? picture_file::standard_input_name() : argv[i]);
    }
    const bool take_all = options.no_limit || options.batch;
    std::vector<char*> names = expand_arguments(arguments, take_all);
    std::string cut;  // names left out, said again after the pictures where they cleared it
    if (!take_all && names.size() == static_cast<std::size_t>(exparg_most_entries)) {
        cut = names_left_out(arguments, names.size() - 1);
        report(cut.empty() ? std::to_string(names.size() - 1) + " names, all taken" : cut);
    }
    if (names.size() <= 1) {
        write_usage();
        return status(exit_status::usage, true);
    }
    if (options.jobs > 0 && !options.batch)
        report("--jobs acts on --batch, and without it the pictures are shown one by one");

    std::optional<snapshot_writer> snapshots;
    if (!options.save_directory.empty())
        snapshots.emplace(options.save_directory, options.display.colours,
                          snapshot_options{options.tall ? png_shape::tall : png_shape::screen, options.replace});
    if (options.batch) {
        if (!snapshots && (options.tall || options.replace))
            report(std::string(options.tall && options.replace ? "--tall and --replace act"
                               : options.tall                  ? "--tall acts"
                                                               : "--replace acts") +
                   " on snapshots, and without --save=DIR the batch only checks the files");
        batch_settings batch;
        batch.inputs = options.inputs;
        batch.jobs = batch_jobs(options.jobs);
        batch.snapshots = snapshots ? &*snapshots : nullptr;
        batch.progress = isatty(STDERR_FILENO) != 0;
        return status(run_batch(std::span<char* const>(names).subspan(1), batch));
    }

    const display_entry* chosen = nullptr;
    const std::unique_ptr<display> screen =
        make_display(options.display, gather_host_facts(reads_standard_input), error, &chosen);
    if (!screen) {
        report(error);
        return status(exit_status::failure);
    }
    // The run goes on as asked: keys are still read, and the status is as with a display.
    const std::string hint = nothing_shown_hint(options.display.display, *chosen, !options.save_directory.empty());
    if (!hint.empty())
        report(hint);
    if (options.save_directory.empty() && (options.tall || options.replace))
        report(options.tall && options.replace
                   ? "--tall and --replace act on snapshots, and without --save=DIR none is written"
                   : std::string(options.tall ? "--tall" : "--replace") +
                         " acts on snapshots, and without --save=DIR none is written");

    screen->prepare_screen();
    const exit_status shown = show_files(static_cast<int>(names.size()), names.data(), *screen, machine,
                                         snapshots ? &*snapshots : nullptr, options.inputs);
    if (!cut.empty() && screen->shares_screen_with_messages()) {
        screen->message_follows();
        report(cut);
    }
    return status(shown);
}
