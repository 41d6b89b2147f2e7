// The viewer's failure messages on standard error: "planeview: REASON" and a line end.
#pragma once

#include <string_view>

namespace planeview {

// Writes "planeview: " and reason on standard error, followed by a line end. Reasons carry names and
// arguments as they are (a file name, an option's value, DISPLAY): here every control character is
// escaped, so that nothing in them can drive the user's terminal or split the line.
void report(std::string_view reason);

} // namespace planeview
