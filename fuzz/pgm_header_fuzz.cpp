// The graymap header parser on any bytes, and the two readers built on it (planeview's row source and
// the converters' header read) on the same bytes as a file.
// - A header that parses has a size within the bytes and within the limit, ends in one whitespace
//   byte, and re-formatted plainly parses to the same values; its own bytes alone parse the same, one
//   byte fewer does not end it.
// - More bytes never change a result that is not incomplete, and from the limit on nothing is
//   incomplete.
// - Both readers take the same headers and refuse the same ones, bad headers with the same reason,
//   and the first row after an accepted header is the bytes after it.
// Input: the bytes of a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "convert/pgm_files.h"
#include "fuzz/require.h"
#include "pgm/pgm_header.h"
#include "render/memory_input.h"
#include "render/pgm_row_source.h"

namespace {

using planeview::pgm::parse_result;
using planeview::pgm::parse_status;
using fuzzing::require;

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool same(const parse_result& a, const parse_result& b)
{
    return a.status == b.status && a.problem == b.problem && a.fields.width == b.fields.width &&
           a.fields.height == b.fields.height && a.fields.maxval == b.fields.maxval && a.fields.size == b.fields.size;
}

bool is_space(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void check_parse(std::span<const std::uint8_t> bytes)
{
    const parse_result r = planeview::pgm::parse_header(bytes);
    require(bytes.size() < planeview::pgm::most_header_bytes || r.status != parse_status::incomplete,
            "incomplete at the limit");
    require((r.status == parse_status::bad) == !r.problem.empty(), "a problem without a refusal, or none with one");

    // Prefixes: all of them for short inputs, a spread of them for long ones.
    const std::size_t step = bytes.size() <= 96 ? 1 : bytes.size() / 48;
    for (std::size_t n = 0; n < bytes.size(); n += step) {
        const parse_result shorter = planeview::pgm::parse_header(bytes.first(n));
        require(shorter.status == parse_status::incomplete || same(shorter, r), "more bytes changed the result");
    }
    if (r.status != parse_status::complete)
        return;

    const planeview::pgm::header& h = r.fields;
    require(h.size <= bytes.size() && h.size <= planeview::pgm::most_header_bytes,
            "size beyond the bytes or the limit");
    require(h.size >= 9 && is_space(bytes[h.size - 1]), "header does not end in whitespace");
    require(h.width > 0 && h.maxval > 0 && h.maxval <= 65535, "width or maxval out of range");
    require(same(planeview::pgm::parse_header(bytes.first(h.size)), r), "the header's own bytes parse otherwise");
    require(planeview::pgm::parse_header(bytes.first(h.size - 1)).status == parse_status::incomplete,
            "a header without its last byte is not incomplete");

    const std::string plain = "P5\n" + std::to_string(h.width) + " " + std::to_string(h.height) + "\n" +
                              std::to_string(h.maxval) + "\n";
    const parse_result again = planeview::pgm::parse_header(bytes_of(plain));
    require(again.status == parse_status::complete && again.fields.width == h.width &&
                again.fields.height == h.height && again.fields.maxval == h.maxval && again.fields.size == plain.size(),
            "the re-formatted header parses otherwise");
    if (planeview::pgm::picture_problem(h).empty()) {
        const std::string fixed = planeview::pgm::format_header(h.height);
        const parse_result rewritable = planeview::pgm::parse_header(bytes_of(fixed));
        require(rewritable.status == parse_status::complete && rewritable.fields.height == h.height &&
                    rewritable.fields.size == planeview::pgm::fixed_header_size,
                "the rewritable header parses otherwise");
    }
}

// The converters read from a file descriptor: the bytes as an anonymous file.
planeview::convert::pgm_input read_as_converter(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& block)
{
    const int fd = memfd_create("pgm", MFD_CLOEXEC);
    require(fd >= 0, "no memfd");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        require(n > 0, "memfd write failed");
        done += static_cast<std::size_t>(n);
    }
    require(lseek(fd, 0, SEEK_SET) == 0, "memfd seek failed");
    planeview::convert::pgm_input in = planeview::convert::read_pgm_header(fd, block);
    close(fd);
    return in;
}

void check_readers(std::span<const std::uint8_t> bytes)
{
    planeview::memory_input input(bytes);
    planeview::pgm_row_source rows(input);
    const std::string viewer_problem = rows.read_header();

    static std::vector<std::uint8_t> block(std::size_t{128} * 1024);
    const planeview::convert::pgm_input converter = read_as_converter(bytes, block);
    using kind = planeview::convert::pgm_input::kind;
    require(converter.what != kind::read_failed, "the converter's read failed");

    const parse_result r = planeview::pgm::parse_header(bytes);
    require((converter.what == kind::picture) == viewer_problem.empty(), "one reader takes what the other refuses");
    if (r.status != parse_status::incomplete)
        require(converter.problem == viewer_problem, "the readers give different reasons");
    if (converter.what != kind::picture)
        return;
    require(r.status == parse_status::complete && converter.header_size == r.fields.size &&
                converter.samples == r.fields.width * r.fields.height,
            "the converter's header differs from the parse");
    std::uint8_t row[planeview::row_samples] = {};
    const std::size_t after = bytes.size() - r.fields.size;
    const bool whole = rows.next_row(row);
    require(whole == (r.fields.height > 0 && after >= planeview::row_samples), "the first row is whole or not wrongly");
    if (whole)
        require(std::equal(row, row + planeview::row_samples,
                           bytes.begin() + static_cast<std::ptrdiff_t>(r.fields.size)),
                "the first row is not the bytes after the header");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    check_parse(bytes);
    check_readers(bytes);
    return 0;
}
