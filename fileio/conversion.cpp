#include "conversion.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "block_io.h"
#include "output_file.h"
#include "standard_fds.h"

namespace convert {
namespace {

// Large blocks keep the system calls few; the output block holds one input block's conversion for the
// encoder, and a decoder that expands runs simply fills it several times.
constexpr std::size_t input_block = std::size_t{128} * 1024;
constexpr std::size_t output_block = std::size_t{512} * 1024;
constexpr std::size_t write_unit = std::size_t{64} * 1024;

// A page-aligned block: the kernel copies to and from such buffers fastest.
class page_block {
public:
    explicit page_block(std::size_t size)
        : data_(static_cast<std::uint8_t*>(std::aligned_alloc(4096, size))), size_(size)
    {
        if (!data_)
            throw std::bad_alloc();
    }
    std::span<std::uint8_t> span() { return {data_.get(), size_}; }

private:
    struct release {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, release> data_;
    std::size_t size_;
};

// A message on standard output followed by a line end.
void say(const char* text)
{
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
}

class output_buffer {
public:
    output_buffer(int fd, std::size_t capacity) : fd_(fd), data_(capacity) {}

    std::span<std::uint8_t> room() { return data_.span().subspan(used_); }
    void commit(std::size_t n) { used_ += n; }
    // Writes whole units only and keeps the rest, so that every write starts at a page boundary of
    // the file.
    bool flush_units()
    {
        const std::size_t whole = used_ / write_unit * write_unit;
        const bool ok = write_all(fd_, data_.span().first(whole));
        std::memmove(data_.span().data(), data_.span().data() + whole, used_ - whole);
        used_ -= whole;
        return ok;
    }
    bool flush()
    {
        const bool ok = write_all(fd_, data_.span().first(used_));
        used_ = 0;
        return ok;
    }

private:
    int fd_;
    page_block data_;
    std::size_t used_ = 0;
};

// Reads input_fd to its end through the codec into out. Returns the failure message, or nullptr.
const char* convert_all(int input_fd, block_codec& codec, output_buffer& out)
{
    page_block block(input_block);
    const auto in = block.span();
    out.commit(codec.begin(out.room()));
    for (;;) {
        const ssize_t n = read_block(input_fd, in);
        if (n < 0)
            return out.flush() ? "cant read infile" : "cant write outfile";
        if (n == 0)
            break;
        std::span<const std::uint8_t> rest = in.first(static_cast<std::size_t>(n));
        while (!rest.empty()) {
            if (out.room().size() < codec.min_output() && !out.flush_units())
                return "cant write outfile";
            const auto [consumed, produced] = codec.convert(rest, out.room());
            rest = rest.subspan(consumed);
            out.commit(produced);
        }
        // Each block goes out before the next is read, so a write failure is reported when it happens.
        if (!out.flush_units())
            return "cant write outfile";
    }
    out.commit(codec.finish(out.room()));
    return out.flush() ? nullptr : "cant write outfile";
}

} // namespace

exit_status run_conversion(int argc, char** argv, const usage_text& usage, block_codec& codec)
{
    // Neither file may take the number of a closed standard stream and have a message land in it.
    process::reserve_standard_fds();
    if (argc != 3) {
        say(usage.first);
        say(usage.second);
        return exit_status::usage;
    }
    const int input_fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (input_fd < 0) {
        say("Cant Open Input File\n");
        return exit_status::failure;
    }
    const output_file output = open_output(argv[2], input_fd);
    if (output.status == open_status::same_as_input) {
        say("Input And Output Are The Same File\n");
        return exit_status::failure;
    }
    if (output.status == open_status::failed) {
        say("Cant Open Output File\n");
        return exit_status::failure;
    }

    output_buffer out(output.fd, output_block);
    if (const char* failure = convert_all(input_fd, codec, out)) {
        say(failure);
        return exit_status::failure;
    }

    exit_status status = exit_status::success;
    if (::close(input_fd) != 0)
        say("Error closing infile");
    // Data that the system still buffers may be lost when the output's close fails.
    if (::close(output.fd) != 0) {
        say("Error closing outfile");
        status = exit_status::failure;
    }
    return status;
}

} // namespace convert
