#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {
namespace {

bool same_regular_file(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

output_file open_output(const char* path, int input_fd)
{
    struct stat input {};
    struct stat output {};
    if (::fstat(input_fd, &input) != 0)
        return {open_status::failed, -1};
    // Checked before the open, so that a same-file refusal needs no write access, and again on the
    // opened file, since the path may have changed in between. O_TRUNC is never used: truncation waits
    // until the file is known to be another.
    if (::stat(path, &output) == 0 && same_regular_file(input, output))
        return {open_status::same_as_input, -1};
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return {open_status::failed, -1};
    if (::fstat(fd, &output) != 0) {
        ::close(fd);
        return {open_status::failed, -1};
    }
    if (same_regular_file(input, output)) {
        ::close(fd);
        return {open_status::same_as_input, -1};
    }
    if (S_ISREG(output.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return {open_status::failed, -1};
    }
    return {open_status::opened, fd};
}

} // namespace convert
