/*
 * Sorts an input by its first bytes into picture, refused graymap or plain samples, and fills in
 * an output's row count once it is known. The header is parsed in the caller's block, so bytes
 * read past it stay there for the conversion.
 */
#include "convert/pgm_files.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "convert/block_io.h"
#include "pgm/pgm_header.h"

namespace planeview::convert {

pgm_input read_pgm_header(int fd, std::span<std::uint8_t> block)
{
    pgm_input in;
    for (;;) {
        // Parsed again from the first byte after each read, since a pipe may deliver the header in
        // parts.
        const std::span<const std::uint8_t> have = block.first(in.read);
        const pgm::parse_result r = pgm::parse_header(have);
        if (r.status == pgm::parse_status::complete) {
            in.problem = pgm::picture_problem(r.fields);
            in.what = in.problem.empty() ? pgm_input::kind::picture : pgm_input::kind::refused;
            in.header_size = r.fields.size;
            if (in.what == pgm_input::kind::picture)
                in.samples = r.fields.width * r.fields.height;
            return in;
        }
        if (r.status == pgm::parse_status::bad) {
            in.what = pgm::has_magic(have) ? pgm_input::kind::refused : pgm_input::kind::not_graymap;
            in.problem = r.problem;
            return in;
        }
        const ssize_t n = read_block(fd, block.subspan(in.read));
        // The kind is still its initial read_failed, so only the error needs setting.
        if (n < 0) {
            in.error = errno;
            return in;
        }
        if (n == 0) {
            const bool started = pgm::has_magic(have);
            in.what = started ? pgm_input::kind::refused : pgm_input::kind::not_graymap;
            in.problem = started ? "the file ends inside the header" : "not a binary graymap (no P5 at the start)";
            return in;
        }
        in.read += static_cast<std::size_t>(n);
    }
}

std::string pgm_placeholder() { return pgm::format_header(0); }

bool write_row_count(int fd, std::uint64_t rows)
{
    const std::string header = pgm::format_header(rows);
    // A header of another length would run into the samples or leave placeholder bytes before
    // them.
    if (header.size() != pgm::fixed_header_size) {
        errno = EFBIG;
        return false;
    }
    // Writes at offset 0 without moving the file position.
    const ssize_t n = ::pwrite(fd, header.data(), header.size(), 0);
    // A short write sets no errno, so the caller gets EIO.
    if (n >= 0 && static_cast<std::size_t>(n) != header.size())
        errno = EIO;
    return n >= 0 && static_cast<std::size_t>(n) == header.size();
}

} // namespace planeview::convert
