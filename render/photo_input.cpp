/*
 * Turns a photo file into the 57600 gray samples of one framed picture, and gives such samples out
 * again as rows. read_photo_file compares the signature and passes the input to read_photo, which
 * gets the decode function from the format's module and lets it push rows into a framing_sink. The
 * framed samples come back as a vector, which framed_photo_rows wraps as a row_source. An empty
 * vector means failure, with the reason in problem.
 */
#include "render/photo_input.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "process/host_module.h"
#include "render/memory_budget.h"
#include "render/photo_frame.h"

namespace planeview {

namespace {

// Frames the rows the decoder gives, and holds a photo read whole within the shared budget.
class framing_sink final : public photo_sink {
public:
    bool begin(std::uint32_t width, std::uint32_t height, photo_layout layout, std::string&) override
    {
        // The framer needs a size that fits, and this sink accepts every size, so the decoder must
        // check it first. add_row and samples use the framer made here.
        framer_.emplace(width, height, layout);
        return true;
    }
    void add_row(std::span<const std::uint8_t> pixels) override { framer_->add_row(pixels); }
    std::span<std::uint8_t> whole_photo(std::size_t bytes) override
    {
        // The share is taken before the allocation, so a waiting thread does not yet hold the
        // memory. Two RGB photos of 8000 x 6000 need 144000000 bytes each, over 256 MiB together,
        // so the second waits here until the first sink is gone.
        share_.emplace(whole_photo_budget(), bytes);
        whole_.resize(bytes);
        return whole_;
    }

    const std::array<std::uint8_t, framed_samples>& samples() const { return framer_->samples(); }

private:
    std::optional<photo_framer> framer_;
    std::optional<memory_budget::share> share_;  // freed after whole_, which it covers
    std::vector<std::uint8_t> whole_;
};

// The rows of samples held in memory.
class held_rows final : public row_source {
public:
    explicit held_rows(std::vector<std::uint8_t> samples) : samples_(std::move(samples)) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override
    {
        // at_ never passes the size, so the subtraction cannot wrap. 57600 samples give 225 rows
        // of 256, then false; a rest shorter than a row is not given out.
        if (samples_.size() - at_ < row.size())
            return false;
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), row.size(), row.begin());
        at_ += row.size();
        return true;
    }

private:
    std::vector<std::uint8_t> samples_;
    std::size_t at_ = 0;
};

} // namespace

std::vector<std::uint8_t> read_photo(photo_format format, byte_input& input, std::string& problem, bool* out_of_memory)
{
    if (out_of_memory)
        *out_of_memory = false;
    photo_decode_result result = photo_decode_result::refused;
    try {
        // The format's library is loaded with its module, here, once such a photo is to be read.
        const photo_module module = module_of(format);
        const auto decode =
            reinterpret_cast<photo_decode_function>(process::host_module_entry(module.file, module.entry, problem));
        if (decode) {
            framing_sink sink;
            result = decode(input, sink, problem);
            // Copied out because the samples live in the sink, which ends with this block and
            // gives back its share of the budget.
            if (result == photo_decode_result::decoded)
                return {sink.samples().begin(), sink.samples().end()};
        }
    } catch (const std::bad_alloc&) {
        result = photo_decode_result::out_of_memory;
        problem = "out of memory";
    }
    if (out_of_memory)
        *out_of_memory = result == photo_decode_result::out_of_memory;
    return {};
}

std::vector<std::uint8_t> read_photo_file(input_kind kind, std::span<const std::uint8_t> head, byte_input& input,
                                          std::string& problem, bool* out_of_memory)
{
    // Cleared here too, since the signature refusal below returns without reaching read_photo.
    if (out_of_memory)
        *out_of_memory = false;
    const photo_format format = photo_format_of(kind);
    const std::string name = module_of(format).name;
    if (photo_signature(head) != kind) {
        problem = "cannot be read as " + name + ": Not a " + name + " file";
        return {};
    }
    std::vector<std::uint8_t> samples = read_photo(format, input, problem, out_of_memory);
    // Emptiness is a sure sign of failure, as a decoded photo always gives 57600 samples.
    if (samples.empty())
        problem = "cannot be read as " + name + ": " + problem;
    return samples;
}

std::unique_ptr<row_source> framed_photo_rows(std::vector<std::uint8_t> samples)
{
    return std::make_unique<held_rows>(std::move(samples));
}

} // namespace planeview
