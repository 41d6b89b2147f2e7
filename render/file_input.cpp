#include "render/file_input.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planeview {

namespace {

bool is_directory(std::FILE* file)
{
    struct stat st {};
    return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a file that is not regular is, as a message names it.
const char* file_type_name(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";  // none other on this host
}

} // namespace

std::unique_ptr<file_input> file_input::open_regular(const char* name, int& error, const char*& not_regular)
{
    not_regular = nullptr;
    // O_NONBLOCK: the open of a FIFO returns at once, writer or not; O_NOCTTY: a terminal stays free.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (!S_ISDIR(st.st_mode))
            not_regular = file_type_name(st.st_mode);
        return nullptr;
    }
    // Reads wait as usual again (a regular file's, under a mandatory lock, would fail with EAGAIN).
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<file_input>(new file_input(file, true));
}

std::unique_ptr<file_input> file_input::open(const char* name, int& error)
{
    errno = 0;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        // ENOENT stands in when fopen sets no errno, so a null result comes with a nonzero error.
        error = errno ? errno : ENOENT;
        return nullptr;
    }
    if (is_directory(file)) {
        std::fclose(file);
        error = EISDIR;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<file_input>(new file_input(file, true));
}

std::unique_ptr<file_input> file_input::standard_input()
{
    if (is_directory(stdin))
        return nullptr;
    return std::unique_ptr<file_input>(new file_input(stdin, false));
}

file_input::~file_input()
{
    if (owned_)
        std::fclose(file_);
}

std::size_t file_input::read(std::span<std::uint8_t> out)
{
    errno = 0;
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    // A short count alone may be the input's end; ferror tells the two apart. The first failure's
    // errno is kept, and EIO replaces a zero that would read as no error.
    if (got < out.size() && std::ferror(file_) && read_error_ == 0)
        read_error_ = errno ? errno : EIO;
    return got;
}

} // namespace planeview
