/*
 * Builds warning texts from the parsed options; an empty string means no warning, and nothing here
 * changes the options or ends the run.
 */
#include "viewer/idle_options.h"

namespace planeview {

std::string jobs_without_batch(const viewer_options& options)
{
    if (options.jobs > 0 && !options.batch && !options.sheet)
        return "--jobs acts on --batch, and without it the pictures are shown one by one";
    return "";
}

std::string snapshot_options_without_save(const viewer_options& options, run_mode mode)
{
    if (!options.save_directory.empty() || !(options.tall || options.replace))
        return "";
    // The verb follows the number of options given: both make "--tall and --replace act", one
    // alone makes "acts".
    const std::string named = options.tall && options.replace ? "--tall and --replace act"
                              : options.tall                  ? "--tall acts"
                                                              : "--replace acts";
    return named + " on snapshots, and without --save=DIR " +
           (mode == run_mode::batch ? "the batch only checks the files" : "none is written");
}

} // namespace planeview
