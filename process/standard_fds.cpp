#include "process/standard_fds.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace planeview::process {
namespace {

// The identity of a traceable placeholder.
struct placeholder {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};

placeholder placeholders[3];
bool closed[3];
const char* const stream_names[3] = {"standard input", "standard output", "standard error"};

int open_null() { return ::open("/dev/null", O_RDWR); }

// An empty file whose inode tells it apart from every file a name can lead to.
int open_anonymous()
{
    const int fd = ::memfd_create("closed standard stream", 0);
    return fd >= 0 ? fd : open_null();
}

// Opens a placeholder with open_one on each closed descriptor; records its identity when traced.
bool reserve(int (*open_one)(), bool traced)
{
    // In order, so that each open takes the lowest free number: the one just found closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        if (open_one() != fd)
            return false;
        struct stat st {};
        // /dev/null, where no anonymous file could be made, is any name's /dev/null: not traced.
        if (traced && ::fstat(fd, &st) == 0 && !S_ISCHR(st.st_mode))
            placeholders[fd] = {true, st.st_dev, st.st_ino};
    }
    return true;
}

} // namespace

bool reserve_standard_fds() { return reserve(open_null, false); }

bool was_closed(int fd) { return fd >= 0 && fd <= 2 && closed[fd]; }

bool reserve_standard_fds_traceably() { return reserve(open_anonymous, true); }

const char* closed_stream_reached(const struct stat& st)
{
    for (int fd = 0; fd <= 2; ++fd)
        if (placeholders[fd].held && placeholders[fd].device == st.st_dev && placeholders[fd].inode == st.st_ino)
            return stream_names[fd];
    return nullptr;
}

} // namespace planeview::process
