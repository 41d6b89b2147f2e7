// The output of a conversion, gathered in a page-aligned block and written in whole units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace planeview::convert {

// A page-aligned block: the kernel copies to and from such buffers fastest.
class page_block {
public:
    explicit page_block(std::size_t size);
    std::span<std::uint8_t> span() { return {data_.get(), size_}; }

private:
    struct release {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, release> data_;
    std::size_t size_;
};

class output_buffer {
public:
    output_buffer(int fd, std::size_t capacity) : fd_(fd), data_(capacity) {}

    std::span<std::uint8_t> room() { return data_.span().subspan(used_); }
    void commit(std::size_t n)
    {
        used_ += n;
        committed_ += n;
    }
    // Writes whole units only and keeps the rest, so that every write starts at a unit boundary of
    // the file. False on a write error (errno set).
    bool flush_units();
    // Writes all that is held. False on a write error (errno set).
    bool flush();
    // Writes all that is held, then bytes straight from where they are, counted as given to the buffer.
    // False on a write error (errno set).
    bool write_through(std::span<const std::uint8_t> bytes);

    std::uint64_t committed() const { return committed_; }  // bytes given to the buffer so far
    std::uint64_t written() const { return written_; }      // of those, bytes in the file

private:
    bool write_first(std::size_t n);

    int fd_;
    page_block data_;
    std::size_t used_ = 0;
    std::uint64_t committed_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace planeview::convert
