/*
 * Reads the header of a binary graymap from however many bytes are at hand, and writes headers for
 * pictures of the fixed width and maxval. parse_header limits the bytes and passes them to
 * parse_fields, which checks the magic and has header_reader walk the three numbers. Running out
 * of bytes gives incomplete instead of bad; no state is kept between calls, so a later call must
 * pass the header from its first byte again. Whether a well-formed header suits this program is a
 * separate question, put to picture_problem.
 */
#include "pgm/pgm_header.h"

#include <algorithm>

namespace planeview::pgm {

namespace {

bool is_space(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Walks the header bytes; every step says whether it ran out of bytes.
class header_reader {
public:
    explicit header_reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Skips whitespace and comments; false when the bytes end first.
    bool skip_separators()
    {
        while (at_ < bytes_.size()) {
            const std::uint8_t c = bytes_[at_];
            if (c == '#') {
                // Stops on the line end itself, which the next pass skips as whitespace.
                while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                    ++at_;
            } else if (is_space(c)) {
                ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    enum class outcome { ok, ended, bad };

    // A decimal number up to limit, ending at a byte that is not a digit.
    outcome read_number(std::uint64_t limit, std::uint64_t& value)
    {
        if (!skip_separators())
            return outcome::ended;
        if (!is_digit(bytes_[at_]))
            return outcome::bad;
        value = 0;
        while (at_ < bytes_.size() && is_digit(bytes_[at_])) {
            value = value * 10 + (bytes_[at_] - '0');
            // Tested at each digit, so value cannot overflow: for maxval, 7000 passes and the last
            // 0 of 70000 makes it bad.
            if (value > limit)
                return outcome::bad;
            ++at_;
        }
        // A number that touches the last byte may go on: "64" could be the start of "640".
        return at_ < bytes_.size() ? outcome::ok : outcome::ended;
    }

    std::size_t position() const { return at_; }
    // Needs a byte at at_, which an ok from read_number guarantees.
    std::uint8_t current() const { return bytes_[at_]; }
    void advance() { ++at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// As many digits as a rewritable header holds; larger values are no picture of ours.
constexpr std::uint64_t largest_dimension = 9999999999ULL;
constexpr std::uint64_t largest_maxval = 65535;

} // namespace

bool has_magic(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5';
}

namespace {

parse_result parse_fields(std::span<const std::uint8_t> bytes)
{
    // The returns below that set only problem leave the status as a new result has it.
    parse_result result;
    if (bytes.size() < 2) {
        // A lone P may still become P5, so it is not refused yet.
        result.status = bytes.empty() || bytes[0] == 'P' ? parse_status::incomplete : parse_status::bad;
        if (result.status == parse_status::bad)
            result.problem = "not a binary graymap (no P5 at the start)";
        return result;
    }
    if (!has_magic(bytes)) {
        result.problem = "not a binary graymap (no P5 at the start)";
        return result;
    }
    if (bytes.size() > 2 && !is_space(bytes[2]) && bytes[2] != '#') {
        result.problem = "no whitespace after P5";
        return result;
    }
    header_reader reader(bytes.subspan(2));
    struct field {
        const char* name;
        std::uint64_t limit;
        std::uint64_t* value;
    };
    const field fields[] = {{"width", largest_dimension, &result.fields.width},
                            {"height", largest_dimension, &result.fields.height},
                            {"maxval", largest_maxval, &result.fields.maxval}};
    for (const field& f : fields) {
        switch (reader.read_number(f.limit, *f.value)) {
        case header_reader::outcome::ended:
            result.status = parse_status::incomplete;
            return result;
        case header_reader::outcome::bad:
            result.problem = std::string(f.name) + " is not a number in range";
            return result;
        case header_reader::outcome::ok:
            break;
        }
    }
    if (!is_space(reader.current())) {
        result.problem = "no whitespace after maxval";
        return result;
    }
    // Just one byte is taken, since the pixels start right after it and may themselves look like
    // whitespace.
    reader.advance();
    if (result.fields.width == 0 || result.fields.maxval == 0) {
        result.problem = result.fields.width == 0 ? "width is 0" : "maxval is 0";
        return result;
    }
    // The reader counts from after P5: for "P5\n640 225\n255\n" it stands at 13, and the size is
    // 15.
    result.fields.size = 2 + reader.position();
    result.status = parse_status::complete;
    return result;
}

} // namespace

parse_result parse_header(std::span<const std::uint8_t> bytes)
{
    parse_result result = parse_fields(bytes.first(std::min(bytes.size(), most_header_bytes)));
    // Once the full allowance has been seen, more bytes cannot complete the header, so incomplete
    // becomes final.
    if (result.status == parse_status::incomplete && bytes.size() >= most_header_bytes) {
        result.status = parse_status::bad;
        result.problem = "header longer than " + std::to_string(most_header_bytes) + " bytes";
    }
    return result;
}

std::string picture_problem(const header& fields)
{
    if (fields.width != picture_width)
        return "width " + std::to_string(fields.width) + ", not " + std::to_string(picture_width);
    if (fields.maxval != picture_maxval)
        return "maxval " + std::to_string(fields.maxval) + ", not " + std::to_string(picture_maxval);
    return {};
}

std::string format_header(std::uint64_t rows)
{
    std::string height = std::to_string(rows);
    // Padding gives the header the same length for each row count, and skip_separators passes over
    // the spaces. rows must fit in height_digits digits, as resize would cut off the last ones.
    height.resize(height_digits, ' ');
    return "P5\n" + std::to_string(picture_width) + " " + height + "\n" + std::to_string(picture_maxval) + "\n";
}

} // namespace planeview::pgm
