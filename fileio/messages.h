// The converters' messages. A failure's fixed text goes to standard output, unless standard output is
// the output file: then to standard error, so that it never becomes picture data. The detail line
// that follows it, "PROGRAM: NAME: REASON" with the name's control characters escaped, always goes to
// standard error, as do warnings of the same form.
#pragma once

#include <cstdio>
#include <string>

namespace convert {

class messages {
public:
    // The program's name in detail lines: the base name of argv0, as it was installed.
    explicit messages(const char* argv0);

    // Fixed texts go to standard error from now on.
    void keep_off_standard_output() { fixed_stream_ = stderr; }
    // The fixed text and a line end.
    void fixed(const char* text) const;
    // "PROGRAM: NAME: REASON" on standard error.
    void detail(const char* name, const std::string& reason) const;

private:
    std::string program_;
    std::FILE* fixed_stream_ = stdout;
};

// Whether path leads to the file or pipe that standard output is: /dev/stdout and /dev/fd/1 by name
// (also when standard output was closed), any other path by device and inode.
bool is_standard_output(const char* path);

} // namespace convert
