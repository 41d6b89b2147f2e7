// The line under the picture that names its file.
#pragma once

#include <string>
#include <string_view>

namespace planeview {

// file_name with its control characters shown escaped, cut between characters to fit columns - 1
// display columns (a wide CJK character takes two; so that the line never wraps), dim when styled.
std::string name_line(std::string_view file_name, int columns, bool styled);

} // namespace planeview
