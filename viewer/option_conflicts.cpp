/*
 * Finds the first contradiction among the parsed options and returns it as text, empty when there
 * is none. The batch check comes first, then the chosen mode selects the rules: a sheet has its
 * own function, thumbnail and output check the number of names and refuse run options, batch and
 * show have nothing further to check. Since the first match returns, the order of the tests
 * decides which message the user sees.
 */
#include "viewer/option_conflicts.h"

#include <string>

#include "viewer/run_mode.h"

namespace planeview {

namespace {

// Whether an option that only acts on what is shown, saved in a directory or batched was given.
bool asks_for_a_run(const viewer_options& options)
{
    // --jobs counts from 1, so 0 stands for not given. Display and graphics are compared by value,
    // so the automatic choices pass.
    return !options.save_directory.empty() || options.replace || options.no_limit || options.batch ||
           options.jobs > 0 || options.display.display != automatic_name ||
           options.display.graphics != graphics_choice::automatic;
}

// What keeps --sheet from writing its pages.
std::string sheet_conflict(const viewer_options& options)
{
    if (options.thumbnail_size > 0)
        return "--sheet does not go with --thumbnail";
    if (options.tall)
        return "--sheet's pages are of square pixels: --tall does not go with it";
    if (!options.output_file.empty() && !options.save_directory.empty())
        return "--sheet writes its pages to --output=FILE or to --save=DIR, not to both";
    if (options.output_file == "-")
        return "--sheet may write several pages: --output needs a file name, not -";
    if (options.output_file.empty() && options.save_directory.empty()) {
        // The terminal and the window show the sheet; none shows nothing.
        if (options.display_value == "none")
            return "--sheet with --display=none shows nothing: --output=FILE or --save=DIR writes the sheet";
    }
    return "";
}

} // namespace

std::string option_conflict(const viewer_options& options, int names)
{
    if (options.batch && !options.display_value.empty() && options.display_value != "none")
        return "--batch shows nothing: it does not go with --display=" + options.display_value;
    switch (chosen_mode(options)) {
    case run_mode::sheet:
        return sheet_conflict(options);
    case run_mode::thumbnail:
        // main takes both names from argv by position, so their number has to be right before it
        // gets there.
        if (names != 2)
            return "--thumbnail=SIZE takes two file names, the picture and the PNG to write";
        if (asks_for_a_run(options) || options.tall || !options.output_file.empty())
            return "--thumbnail writes one PNG and shows nothing: only --input and --palette go with it";
        return "";
    case run_mode::output:
        if (names != 1)
            return "--output=FILE writes the PNG of one picture, and " + std::to_string(names) +
                   " names were given (--save=DIR saves each picture in a directory)";
        // The helper does not test --tall, which therefore passes here; the thumbnail case tests
        // it separately.
        if (asks_for_a_run(options))
            return "--output writes one PNG and shows nothing: only --input, --palette and --tall go with it";
        return "";
    case run_mode::batch:
    case run_mode::show:
        break;
    }
    return "";
}

} // namespace planeview
