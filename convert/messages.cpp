#include "convert/messages.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "text/escape_controls.h"

namespace planeview::convert {

namespace {

// Whether a message on standard stream fd would become part of the output file output_path. A
// terminal never takes it as data: it shows it to the user, who may have no other stream to read.
// Other devices (/dev/null, /dev/full) would swallow it, so there the message moves to the other stream.
bool spoils_output(const char* output_path, int fd)
{
    if (::isatty(fd))
        return false;
    return leads_to_stream(output_path, fd);
}

} // namespace

void messages::keep_out_of(const char* output_path)
{
    const bool output_is_stdout = spoils_output(output_path, STDOUT_FILENO);
    const bool output_is_stderr = spoils_output(output_path, STDERR_FILENO);
    fixed_ = !output_is_stdout ? stdout : !output_is_stderr ? stderr : nullptr;
    detail_ = !output_is_stderr ? stderr : !output_is_stdout ? stdout : nullptr;
}

void messages::fixed(const char* text) const
{
    if (!fixed_)
        return;
    std::fputs(text, fixed_);
    std::fputs("\n", fixed_);
    // Before the detail line, which standard error shows at once.
    std::fflush(fixed_);
}

void messages::detail(const char* name, const std::string& reason) const
{
    if (detail_)
        std::fprintf(detail_, "%s: %s: %s\n", program_.c_str(), text::escape_controls(name).c_str(), reason.c_str());
}

bool leads_to_stream(const char* path, int fd)
{
    const char* const name = fd == STDOUT_FILENO ? "/dev/stdout" : "/dev/stderr";
    if (std::strcmp(path, name) == 0 || path == "/dev/fd/" + std::to_string(fd))
        return true;
    struct stat named {};
    struct stat stream {};
    return ::stat(path, &named) == 0 && ::fstat(fd, &stream) == 0 && named.st_dev == stream.st_dev &&
           named.st_ino == stream.st_ino;
}

} // namespace planeview::convert
