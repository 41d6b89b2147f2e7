/*
 * Sends fixed texts to a switchable stream and details to standard error, escaping names before
 * they are printed.
 */
#include "messages.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "escape_controls.h"

namespace convert {

messages::messages(const char* argv0)
{
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    // With argv0 "/usr/bin/tool" this keeps "tool"; a name without a slash stays whole, and null
    // gives an empty one.
    program_ = text::escape_controls(slash ? slash + 1 : argv0 ? argv0 : "");
}

void messages::fixed(const char* text) const
{
    std::fputs(text, fixed_stream_);
    std::fputs("\n", fixed_stream_);
    // Before the detail line, which standard error shows at once.
    std::fflush(fixed_stream_);
}

void messages::detail(const char* name, const std::string& reason) const
{
    std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), text::escape_controls(name).c_str(), reason.c_str());
}

bool is_standard_output(const char* path)
{
    if (std::strcmp(path, "/dev/stdout") == 0 || std::strcmp(path, "/dev/fd/1") == 0)
        return true;
    struct stat named {};
    struct stat output {};
    // A path that does not exist yet fails stat and counts as another file.
    return ::stat(path, &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 && named.st_dev == output.st_dev &&
           named.st_ino == output.st_ino;
}

} // namespace convert
