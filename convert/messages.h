// The converters' messages. A failure's fixed text goes to standard output, and the detail line after
// it, "PROGRAM: NAME: REASON" with the name's control characters escaped, to standard error, as do
// warnings of the same form. A standard stream that is the output file never gets a message, so that
// no message becomes picture data: the other stream takes it, or, when both are the output, nothing.
// An output that is a character device, such as a terminal, has no picture to spoil and takes them.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

namespace planeview::convert {

class messages {
public:
    // The program's name in detail lines, as it was run (see program_name).
    explicit messages(std::string program) : program_(std::move(program)) {}

    // Keeps every message off the standard streams that output_path leads to, unless they are
    // character devices.
    void keep_out_of(const char* output_path);
    // The fixed text and a line end.
    void fixed(const char* text) const;
    // "PROGRAM: NAME: REASON".
    void detail(const char* name, const std::string& reason) const;

private:
    std::string program_;
    std::FILE* fixed_ = stdout;  // nullptr: nowhere
    std::FILE* detail_ = stderr;
};

// Whether path leads to the file or pipe that standard stream fd (1 or 2) is: /dev/stdout, /dev/fd/1,
// /dev/stderr and /dev/fd/2 by name (also when the stream was closed), any other path by device and
// inode.
bool leads_to_stream(const char* path, int fd);

} // namespace planeview::convert
