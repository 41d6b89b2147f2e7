/*
 * Reads pictures through a stdio stream, either opened here and closed by the destructor, or
 * stdin, which is only borrowed.
 */
#include "render/file_input.h"

#include <cerrno>

#include <sys/stat.h>

namespace planeview {

namespace {

bool is_directory(std::FILE* file)
{
    struct stat st {};
    return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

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
