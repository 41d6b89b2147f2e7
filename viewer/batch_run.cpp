/*
 * Turns the command's options into the batch's settings, settling the number of jobs and whether
 * progress is shown, then runs it.
 */
#include "viewer/batch_run.h"

#include <span>

#include <unistd.h>

#include "process/usable_processors.h"
#include "viewer/batch.h"
#include "viewer/idle_options.h"
#include "viewer/option_table.h"
#include "viewer/report.h"

namespace planeview {

namespace {

// Pictures drawn at once in a batch: as asked, else one for each processor the process may keep busy.
int batch_jobs(int asked)
{
    if (asked > 0)
        return asked;
    const unsigned usable = process::usable_processors();
    // Compared as unsigned before the cast, so the conversion to int only sees values up to
    // most_jobs.
    return usable > static_cast<unsigned>(most_jobs) ? most_jobs : static_cast<int>(usable);
}

} // namespace

exit_status run_batch_of(const viewer_options& options, const std::vector<char*>& names, snapshot_writer* snapshots,
                         batch_cell_sink* cells)
{
    if (const std::string idle = snapshot_options_without_save(options, run_mode::batch); !idle.empty() && !cells)
        report(idle);
    batch_settings batch;
    batch.inputs = options.inputs;
    batch.jobs = batch_jobs(options.jobs);
    batch.snapshots = snapshots;
    batch.cells = cells;
    batch.progress = isatty(STDERR_FILENO) != 0 && !(cells && cells->on_screen());
    // names[0] is the program name and is skipped; names must hold at least that entry, since
    // subspan(1) of an empty span is undefined.
    return run_batch(std::span<char* const>(names).subspan(1), batch);
}

} // namespace planeview
