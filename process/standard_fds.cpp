#include "standard_fds.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace process {

bool reserve_standard_fds()
{
    // In order, so that each open takes the lowest free number: the one just found closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (::open("/dev/null", O_RDWR) != fd)
            return false;
    }
    return true;
}

} // namespace process
