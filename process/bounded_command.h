// Asking another program a question without waiting on it for ever: its standard output collected
// within a time limit, after which it is killed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace planeview::process {

// Runs arguments[0] (looked up in PATH) with arguments, standard input and error on /dev/null, and
// returns what it wrote on standard output (at most most_bytes) when it exited with status 0 within
// limit; nothing when it could not start, failed, or took longer (it is then killed and reaped).
std::optional<std::string> run_bounded(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                                       std::size_t most_bytes = 4096);

} // namespace planeview::process
