#include "render/file_input.h"

#include <cerrno>

#include <sys/stat.h>

namespace planeview {

std::unique_ptr<file_input> file_input::open(const char* name, int& error)
{
    errno = 0;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        error = errno ? errno : ENOENT;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        error = EISDIR;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<file_input>(new file_input(file));
}

file_input::~file_input() { std::fclose(file_); }

std::size_t file_input::read(std::span<std::uint8_t> out)
{
    errno = 0;
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    if (got < out.size() && std::ferror(file_) && read_error_ == 0)
        read_error_ = errno ? errno : EIO;
    return got;
}

} // namespace planeview
