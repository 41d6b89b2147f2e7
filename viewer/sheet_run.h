// planeview --sheet: every named picture's cell, drawn by the batch's workers, laid out in order on
// pages of a fixed size with each file's name under its cell, and written as PNG: to FILE, FILE-2, ...
// (--output=FILE) or as DIR/sheet.png, DIR/sheet-2.png, ... through the snapshots' naming (--save=DIR).
#pragma once

#include <vector>

#include "viewer/command_names.h"
#include "viewer/exit_status.h"
#include "viewer/options.h"

namespace planeview {

// Runs the sheet over the names (the program name first): as PNG pages with --output or --save, else
// on the display (the terminal's rows of cells). Failure when any file failed or a page was not written.
exit_status run_sheet_of(const viewer_options& options, const command_names& files);

// The name of page (1 on) of a sheet written to file: file itself for the first, then "-N" before a
// last ".png" (of any case), or after the name without one: out.png, out-2.png; out, out-2.
std::string sheet_page_name(const std::string& file, int page);

} // namespace planeview
