/*
 * Recognises a PNG, JPEG or WebP photo by a given word or by its first bytes, and has it turned
 * into raw samples. kind_of yields the kind's name, empty for no photo, and frame takes such a
 * name back. frame joins the bytes already read to the rest of the descriptor, so that the decoder
 * sees one unbroken input. One table maps words to kinds and back, with raw standing for no match.
 */
#include "rawtovis/photo_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "convert/block_io.h"
#include "render/input_kind.h"
#include "render/photo_input.h"

namespace planeview {

namespace {

static_assert(convert::photo_head_bytes >= input_head_size);

struct named_kind {
    std::string_view word;
    input_kind kind;
};
constexpr named_kind photo_kinds[] = {{"png", input_kind::png}, {"jpeg", input_kind::jpeg}, {"webp", input_kind::webp}};

input_kind kind_named(std::string_view word)
{
    for (const named_kind& named : photo_kinds)
        if (named.word == word)
            return named.kind;
    return input_kind::raw;
}

// The bytes read already, then the rest of the file; the errno of a read that failed is kept.
class descriptor_input final : public byte_input {
public:
    descriptor_input(std::span<const std::uint8_t> first, int fd) : first_(first), fd_(fd) {}

    std::size_t read(std::span<std::uint8_t> out) override
    {
        std::size_t got = std::min(first_.size(), out.size());
        std::copy_n(first_.begin(), got, out.begin());
        first_ = first_.subspan(got);
        // A short read is not the end: with 18 bytes left in first_ and 64 asked for, 18 are
        // copied and read_block is asked for 46, then for whatever is still missing.
        while (got < out.size() && !ended_) {
            const ssize_t n = convert::read_block(fd_, out.subspan(got));
            if (n <= 0) {
                error_ = n < 0 ? errno : 0;
                // Later calls then return 0 without touching the descriptor, and error_ keeps its
                // value.
                ended_ = true;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    int error() const { return error_; }

private:
    std::span<const std::uint8_t> first_;
    int fd_;
    bool ended_ = false;
    int error_ = 0;
};

} // namespace

bool photo_reading::names_kind(std::string_view word) const { return kind_named(word) != input_kind::raw; }

std::string photo_reading::kind_of(std::string_view word, std::span<const std::uint8_t> head) const
{
    const input_kind kind = word == "auto" ? photo_signature(head.first(std::min(head.size(), input_head_size)))
                                           : kind_named(word);
    for (const named_kind& named : photo_kinds)
        if (named.kind == kind)
            return std::string(named.word);
    return {};
}

bool photo_reading::frame(const std::string& kind, std::span<const std::uint8_t> head, std::span<const std::uint8_t> first,
                          int fd, std::vector<std::uint8_t>& samples, std::string& problem) const
{
    descriptor_input input(first, fd);
    samples = read_photo_file(kind_named(kind), head.first(std::min(head.size(), input_head_size)), input, problem);
    // Through byte_input a failed read looks just like the input's end, so the errno's reason
    // replaces whatever problem held.
    if (samples.empty() && input.error() != 0)
        problem = std::string("cannot be read: ") + std::strerror(input.error());
    return !samples.empty();
}

} // namespace planeview
