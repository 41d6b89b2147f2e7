// The viewer's failure messages on standard error: "planeview: REASON" and a line end.
#pragma once

#include <string_view>

namespace planeview {

// Writes "planeview: " and reason on standard error, followed by a line end. Reasons carry names and
// arguments as they are (a file name, an option's value, DISPLAY): here every control character is
// escaped, so that nothing in them can drive the user's terminal or split the line.
void report(std::string_view reason);

// A line about one named file, "planeview: NAME: WHAT": how the viewing loop and the batch say what
// went wrong with a file (WHAT from picture_file's problem() or rows_problem()).
void report_file(std::string_view name, std::string_view what);

} // namespace planeview
