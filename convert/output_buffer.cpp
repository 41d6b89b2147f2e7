/*
 * Gathers converted bytes in one aligned block and writes them from its front, moving what stays
 * unwritten down so that the free room is one run at the end.
 */
#include "convert/output_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "convert/block_io.h"
#include "process/write_all.h"

namespace planeview::convert {
namespace {

constexpr std::size_t page = 4096;
constexpr std::size_t write_unit = std::size_t{64} * 1024;

} // namespace

page_block::page_block(std::size_t size)
    : data_(static_cast<std::uint8_t*>(std::aligned_alloc(page, size))), size_(size)
{
    if (!data_)
        throw std::bad_alloc();
}

void page_block::release::operator()(std::uint8_t* p) const { std::free(p); }

bool output_buffer::write_first(std::size_t n)
{
    // A failed write may still have taken some bytes; only those leave the block and count as
    // written.
    const std::size_t done = process::write_all(fd_, data_.span().data(), n);
    written_ += done;
    std::memmove(data_.span().data(), data_.span().data() + done, used_ - done);
    used_ -= done;
    return done == n;
}

// Rounds down to whole units: of 150000 bytes held, 131072 go out and 18928 stay.
bool output_buffer::flush_units() { return write_first(used_ / write_unit * write_unit); }

bool output_buffer::flush() { return write_first(used_); }

bool output_buffer::write_through(std::span<const std::uint8_t> bytes)
{
    // Held bytes precede these in the file.
    if (!flush())
        return false;
    committed_ += bytes.size();
    const std::size_t done = process::write_all(fd_, bytes.data(), bytes.size());
    written_ += done;
    return done == bytes.size();
}

} // namespace planeview::convert
