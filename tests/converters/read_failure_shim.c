/* Loaded with LD_PRELOAD: reads of one file fail with EIO from an offset on, as on a disk that fails part
 * way through it. PLANEVIEW_EIO_FILE names the file and PLANEVIEW_EIO_AT the offset; a read that reaches
 * the offset stops short there, and a read from it on fails. Other files read as usual. The functions
 * take the C library's own names; its parameters' names are reserved ones, hence the NOLINTs. */
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Whether fd is the failing file; its failing offset in *at. */
static int failing(int fd, off_t* at)
{
    const char* name = getenv("PLANEVIEW_EIO_FILE");
    const char* offset = getenv("PLANEVIEW_EIO_AT");
    struct stat opened;
    struct stat named;
    if (!name || !offset || fstat(fd, &opened) != 0 || stat(name, &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return 0;
    *at = (off_t)strtoll(offset, NULL, 10);
    return 1;
}

/* The count a read of n bytes at position may get; -1 when it must fail. */
static ssize_t allowed(int fd, off_t position, size_t n)
{
    off_t at = 0;
    if (position < 0 || !failing(fd, &at))
        return (ssize_t)n;
    if (position >= at)
        return -1;
    return (ssize_t)((off_t)n < at - position ? (off_t)n : at - position);
}

typedef ssize_t (*pread_function)(int, void*, size_t, off_t);

static ssize_t shimmed_pread(const char* symbol, int fd, void* buf, size_t n, off_t offset)
{
    const pread_function real = (pread_function)dlsym(RTLD_NEXT, symbol);
    const ssize_t may = allowed(fd, offset, n);
    if (may < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, (size_t)may, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pread(int fd, void* buf, size_t n, off_t offset) { return shimmed_pread("pread", fd, buf, n, offset); }
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pread64(int fd, void* buf, size_t n, off_t offset) { return shimmed_pread("pread64", fd, buf, n, offset); }

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t read(int fd, void* buf, size_t n)
{
    typedef ssize_t (*read_function)(int, void*, size_t);
    const read_function real = (read_function)dlsym(RTLD_NEXT, "read");
    const ssize_t may = allowed(fd, lseek(fd, 0, SEEK_CUR), n);
    if (may < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, (size_t)may);
}
