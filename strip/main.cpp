// strip file1 file2: the raw image held in the stream file file1, written to file2.
#include <algorithm>
#include <memory>

#include "convert/conversion.h"
#include "stream/decoder.h"
#include "stream/stream_format.h"

namespace planeview {
namespace {

class strip_codec final : public convert::block_codec {
public:
    std::size_t min_output() const override { return stream::decoder::min_output; }
    std::size_t begin(std::span<std::uint8_t>) override { return 0; }
    step convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override
    {
        const auto [consumed, produced] = decoder_.decode(in, out);
        return {consumed, produced};
    }
    std::size_t finish(std::span<std::uint8_t>) override { return 0; }
    // The decoder's state is the last sample's value, which skip finds from the end of what it skips.
    std::unique_ptr<block_codec> copy() const override { return std::make_unique<strip_codec>(*this); }
    void skip(std::span<const std::uint8_t> in) override { decoder_.skip(in); }
    // Run codes take the decoder off its path for samples alone: with one byte in 64 a run code, a
    // fifth of its 16-byte groups, decoding costs several times a copy.
    bool costly(std::span<const std::uint8_t> sample) const override
    {
        const auto runs = std::count_if(sample.begin(), sample.end(), stream::is_run);
        return static_cast<std::size_t>(runs) * 64 >= sample.size();
    }

private:
    stream::decoder decoder_;
};

} // namespace
} // namespace planeview

int main(int argc, char** argv)
{
    planeview::strip_codec codec;
    const planeview::convert::converter program = {
        .name = "strip",
        .usage_rest = "  file1 file2\n\n",
        .usage_second = "\t converts Vistrel file1 into raw binary file 2 \n",
        .files_help = "Files:\n"
                      "  file1      the stream file to read; - reads standard input\n"
                      "  file2      the raw image to write (created, or emptied); - writes standard\n"
                      "             output; a name ending in .pgm gets a binary graymap instead,\n"
                      "             P5 256 ROWS 255, and must be a file that can seek\n",
        .reads_pgm = false,
        .writes_pgm = true,  // file2 *.pgm: the raw image behind a graymap header
    };
    return static_cast<int>(planeview::convert::run_conversion(argc, argv, program, codec));
}
