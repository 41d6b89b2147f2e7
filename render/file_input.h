// A picture file opened for binary reading. The only source file that uses the host's file calls.
#pragma once

#include <cstdio>
#include <memory>

#include "render/byte_input.h"

namespace planeview {

class file_input final : public byte_input {
public:
    // The file, or null when it cannot be opened. A directory opens on this host but holds no picture:
    // it counts as a file that cannot be opened.
    static std::unique_ptr<file_input> open(const char* name);

    ~file_input() override;
    file_input(const file_input&) = delete;
    file_input& operator=(const file_input&) = delete;

    std::size_t read(std::span<std::uint8_t> out) override;

private:
    explicit file_input(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

} // namespace planeview
