#include "convert/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "convert/same_file.h"
#include "process/standard_fds.h"

namespace planeview::convert {
namespace {

output_file refused(int fd, open_status status)
{
    if (fd >= 0)
        ::close(fd);
    return {status, -1, 0, nullptr};
}

output_file failed(int fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return {open_status::failed, -1, error, nullptr};
}

} // namespace

output_file open_output(const char* path, const struct stat& input, bool must_seek)
{
    // Checked before the open, so that a same-file refusal needs no write access, and again on the
    // opened file, since the path may have changed in between. O_TRUNC is never used: truncation waits
    // until the file is known to be another.
    struct stat output {};
    if (::stat(path, &output) == 0) {
        if (same_file(input, output))
            return refused(-1, open_status::same_as_input);
        if (must_seek && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode)))
            return refused(-1, open_status::cannot_seek);
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::fstat(fd, &output) != 0)
        return failed(fd);
    if (same_file(input, output))
        return refused(fd, open_status::same_as_input);
    if (const char* stream = process::closed_stream_reached(output)) {
        ::close(fd);
        return {open_status::closed_stream, -1, 0, stream};
    }
    if (must_seek && ::lseek(fd, 0, SEEK_CUR) < 0)
        return refused(fd, open_status::cannot_seek);
    if (S_ISREG(output.st_mode) && ::ftruncate(fd, 0) != 0)
        return failed(fd);
    return {open_status::opened, fd, 0, nullptr};
}

output_file open_standard_output(const struct stat& input)
{
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) != 0)
        return failed(-1);
    if (same_file(input, output))
        return refused(-1, open_status::same_as_input);
    if (const char* stream = process::closed_stream_reached(output))
        return {open_status::closed_stream, -1, 0, stream};
    return {open_status::opened, STDOUT_FILENO, 0, nullptr};
}

} // namespace planeview::convert
