// The options that come before the file names, read as the option table describes them.
#pragma once

#include <string>

#include "hosts/display_table.h"
#include "render/input_kind.h"

namespace planeview {

struct viewer_options {
    display_options display;
    std::string save_directory;  // empty: no snapshots
    std::string output_file;     // --output: the one picture's PNG there (- standard output); empty: none
    input_choice inputs = input_choice::automatic;
    bool no_limit = false;       // every name and match, not 19 files at most
    bool replace = false;        // snapshots replace existing files
    bool tall = false;           // snapshots of 640 x 450
    int thumbnail_size = 0;      // above 0: --thumbnail=SIZE IN OUT instead of showing
    bool batch = false;          // no display, no keys, every name; failures reported, the run goes on
    bool sheet = false;          // every picture's cell on pages of PNG, drawn as a batch draws
    std::string display_value;   // as --display gave it; empty without
    int jobs = 0;                // --jobs: pictures at once in a batch; 0: one a processor
    int first_name = 1;          // index in argv of the first argument after the options
};

enum class option_result { run, help, version, bad };

// Reads the options from argv up to the first non-option or "--". bad: error holds a one-line reason.
// Whether the options go together is option_conflict's to say.
option_result parse_options(int argc, char** argv, viewer_options& options, std::string& error);

} // namespace planeview
