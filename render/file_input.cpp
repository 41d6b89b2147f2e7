#include "render/file_input.h"

#include <cerrno>

#include <sys/stat.h>

namespace planeview {

std::unique_ptr<file_input> file_input::open(const char* name)
{
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return nullptr;
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return std::unique_ptr<file_input>(new file_input(file));
}

file_input::~file_input() { std::fclose(file_); }

std::size_t file_input::read(std::span<std::uint8_t> out)
{
    return std::fread(out.data(), 1, out.size(), file_);
}

} // namespace planeview
