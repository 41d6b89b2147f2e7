// A file's name as a sheet writes it under its cell: the base name, its controls escaped as in every
// message, each character beyond ASCII as '?' (the sheet's font has ASCII alone), and its middle cut
// out for "..." when it is longer than a line, so that both its start and its numbered end show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace planeview {

std::string sheet_name(std::string_view path, std::size_t columns);

} // namespace planeview
