// The program's exit statuses.
#pragma once

namespace planeview {

enum class exit_status : int {
    success = 0,  // carriage return, or every name shown
    failure = 1,  // a file, row or snapshot that failed, or no such display
    usage = 2,    // no file named, or a bad option
};

} // namespace planeview
