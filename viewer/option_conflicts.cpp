#include "viewer/option_conflicts.h"

#include "viewer/run_mode.h"

namespace planeview {

namespace {

// Whether an option that only acts on what is shown, saved or batched was given.
bool asks_more_than_a_thumbnail(const viewer_options& options)
{
    return !options.save_directory.empty() || options.tall || options.replace || options.no_limit ||
           options.batch || options.jobs > 0 || options.display.display != automatic_name ||
           options.display.graphics != graphics_choice::automatic;
}

} // namespace

std::string option_conflict(const viewer_options& options, int names)
{
    if (options.batch && !options.display_value.empty() && options.display_value != "none")
        return "--batch shows nothing: it does not go with --display=" + options.display_value;
    if (chosen_mode(options) != run_mode::thumbnail)
        return "";
    if (names != 2)
        return "--thumbnail=SIZE takes two file names, the picture and the PNG to write";
    if (asks_more_than_a_thumbnail(options))
        return "--thumbnail writes one PNG and shows nothing: only --input and --palette go with it";
    return "";
}

} // namespace planeview
