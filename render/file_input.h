// A picture file opened for binary reading. The only source file that uses the host's file calls.
#pragma once

#include <cstdio>
#include <memory>

#include "render/byte_input.h"

namespace planeview {

class file_input final : public byte_input {
public:
    // The file, or null when it cannot be opened, with error holding the reason's errno. A directory
    // opens on this host but holds no picture: it counts as a file that cannot be opened (EISDIR).
    static std::unique_ptr<file_input> open(const char* name, int& error);
    static std::unique_ptr<file_input> open(const char* name)
    {
        int error = 0;
        return open(name, error);
    }
    // The same, for a regular file only: opened without waiting (a FIFO with no writer and a device
    // do not block the open), and refused when it is anything else, with not_regular naming what it is
    // ("a FIFO", "a character device", ...) and error 0.
    static std::unique_ptr<file_input> open_regular(const char* name, int& error, const char*& not_regular);
    // Standard input, read from where it stands and left open at the end; null when it is a directory.
    static std::unique_ptr<file_input> standard_input();

    ~file_input() override;
    file_input(const file_input&) = delete;
    file_input& operator=(const file_input&) = delete;

    std::size_t read(std::span<std::uint8_t> out) override;

    // The errno of a read that failed (an I/O error, not the file's end), else 0.
    int read_error() const { return read_error_; }

private:
    file_input(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    std::FILE* file_;
    bool owned_;  // closed at the end
    int read_error_ = 0;
};

} // namespace planeview
