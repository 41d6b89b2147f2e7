// Opening the output of a conversion without ever emptying its input.
#pragma once

#include <sys/stat.h>

namespace planeview::convert {

enum class open_status {
    opened,
    failed,         // error says why
    same_as_input,  // nothing was changed
    closed_stream,  // the name leads to a standard stream that was closed at the start
    cannot_seek,    // a seekable output was asked for
};

struct output_file {
    open_status status = open_status::failed;
    int fd = -1;                   // valid when opened
    int error = 0;                 // errno, when failed
    const char* stream = nullptr;  // the closed stream, when closed_stream
};

// Opens path for writing, created if missing. When it names the same file as input (see same_file),
// it is refused before anything is truncated; otherwise a regular file is emptied. Devices and pipes
// are opened as they are, except that must_seek refuses a pipe, socket or terminal: a pipe before it
// is opened, so that the open does not wait for a reader.
output_file open_output(const char* path, const struct stat& input, bool must_seek);

// Standard output as the output ("-"): refused when it is the input or was closed at the start; never
// emptied, since the shell's redirection already chose between emptying and appending.
output_file open_standard_output(const struct stat& input);

} // namespace planeview::convert
