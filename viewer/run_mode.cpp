/*
 * Picks the mode by a fixed precedence: --sheet with --output=FILE is a sheet, not a single
 * picture.
 */
#include "viewer/run_mode.h"

namespace planeview {

run_mode chosen_mode(const viewer_options& options)
{
    if (options.sheet)
        return run_mode::sheet;
    if (options.thumbnail_size > 0)
        return run_mode::thumbnail;
    if (!options.output_file.empty())
        return run_mode::output;
    return options.batch ? run_mode::batch : run_mode::show;
}

} // namespace planeview
