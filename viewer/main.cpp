// planeview: shows raw gray pictures of 256 samples a row on an emulated Z-100 screen, one after the
// other, a key in between; optionally saves each one as PNG. Here the parts are wired together: the
// options, their conflicts, the names, and the mode the run takes.
#include <cstdio>
#include <optional>
#include <string>

#include "process/standard_fds.h"
#include "snapshot/snapshot_writer.h"
#include "text/program_name.h"
#include "viewer/batch_run.h"
#include "viewer/command_names.h"
#include "viewer/file_loop.h"
#include "viewer/idle_options.h"
#include "viewer/option_conflicts.h"
#include "viewer/option_table.h"
#include "viewer/options.h"
#include "viewer/output_status.h"
#include "viewer/report.h"
#include "viewer/run_mode.h"
#include "viewer/sheet_run.h"
#include "viewer/show_run.h"
#include "viewer/single_png.h"

using namespace planeview;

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
        return final_status(exit_status::usage);
    case option_result::help:
        write_usage();
        std::fputs(option_help().c_str(), stdout);
        return final_status(exit_status::success, true);
    case option_result::version:
        std::printf("%s %s\n", program_name().c_str(), PLANEVIEW_VERSION);
        return final_status(exit_status::success, true);
    case option_result::run:
        break;
    }
    if (const std::string conflict = option_conflict(options, argc - options.first_name); !conflict.empty()) {
        report(conflict);
        return final_status(exit_status::usage);
    }
    const run_mode mode = chosen_mode(options);
    if (mode == run_mode::thumbnail)
        return final_status(write_thumbnail(argv[options.first_name], argv[options.first_name + 1],
                                            options.thumbnail_size, options.display.colours, options.inputs));
    if (mode == run_mode::output)
        return final_status(write_snapshot_to(argv[options.first_name], options.output_file.c_str(),
                                              options.display.colours,
                                              options.tall ? png_shape::tall : png_shape::screen, options.inputs));

    command_names files = gather_names(argc, argv, options.first_name, options.no_limit || options.batch);
    if (files.names.size() <= 1) {
        write_usage();
        return final_status(exit_status::usage, true);
    }
    if (const std::string idle = jobs_without_batch(options); !idle.empty())
        report(idle);
    if (mode == run_mode::sheet)
        return final_status(run_sheet_of(options, files));
    std::optional<snapshot_writer> snapshots;
    if (!options.save_directory.empty())
        snapshots.emplace(options.save_directory, options.display.colours,
                          snapshot_options{options.tall ? png_shape::tall : png_shape::screen, options.replace});
    snapshot_writer* const saving = snapshots ? &*snapshots : nullptr;
    if (mode == run_mode::batch)
        return final_status(run_batch_of(options, files.names, saving));
    return final_status(show_named_files(options, files, saving));
}
