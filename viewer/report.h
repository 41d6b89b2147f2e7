// The viewer's failure messages on standard error: "planeview: REASON" and a line end, under the name
// the program was run as.
#pragma once

#include <string>
#include <string_view>

namespace planeview {

// The name that messages, the usage text and --version give the program: "planeview" until main sets
// the one it was run under (text::program_name).
void set_program_name(std::string name);
const std::string& program_name();

// Writes the program's name, ": " and reason on standard error, followed by a line end. Reasons carry names and
// arguments as they are (a file name, an option's value, DISPLAY): here every control character is
// escaped, so that nothing in them can drive the user's terminal or split the line.
void report(std::string_view reason);

// A line about one named file, "planeview: NAME: WHAT": how the viewing loop and the batch say what
// went wrong with a file (WHAT from picture_file's problem() or rows_problem()).
void report_file(std::string_view name, std::string_view what);

} // namespace planeview
