// The command line, file handling, messages and exit statuses that both converters share. Each
// converter supplies its texts, which of its files may be binary graymaps, and a block codec; the
// driver owns the streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace planeview::convert {

enum class exit_status : int { success = 0, failure = 1, usage = 2 };

struct converter {
    const char* name;         // the program's own name, for when argv[0] gives none
    const char* usage_rest;   // the usage line after "Usage: NAME"
    const char* usage_second; // the usage text's second line
    const char* files_help;   // --help's lines on file1 and file2
    bool reads_pgm;   // file1 named *.pgm is read as a binary graymap of our pictures
    bool writes_pgm;  // file2 named *.pgm is written as one
};

// One direction of the conversion, block by block.
class block_codec {
public:
    struct step {
        std::size_t consumed;
        std::size_t produced;
    };

    virtual ~block_codec() = default;
    // Output room the codec needs for every call below.
    virtual std::size_t min_output() const = 0;
    // What comes before the first input byte; returns the bytes written.
    virtual std::size_t begin(std::span<std::uint8_t> out) = 0;
    // Converts from the front of in as far as out allows; takes at least one byte when out has
    // min_output() room.
    virtual step convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) = 0;
    // What comes after the last input byte; returns the bytes written.
    virtual std::size_t finish(std::span<std::uint8_t> out) = 0;

    // A codec whose state after any input is found without converting it can have pieces of a large
    // input converted side by side, each by a copy of itself in the state at the piece's start.
    // copy() gives that copy, or nothing when the codec cannot (the default).
    virtual std::unique_ptr<block_codec> copy() const { return nullptr; }
    // Takes in without converting it, into the state converting it would have left. For codecs that
    // copy().
    virtual void skip(std::span<const std::uint8_t> in) { static_cast<void>(in); }
    // Whether converting input like sample costs several times copying it, so that converting pieces
    // on other threads pays. For codecs that copy().
    virtual bool costly(std::span<const std::uint8_t> sample) const
    {
        static_cast<void>(sample);
        return false;
    }
};

// The command line read (see command_line.h): the usage, --help or --version written, or file1 read,
// converted and written to file2. Returns the exit status.
exit_status run_conversion(int argc, char** argv, const converter& program, block_codec& codec);

} // namespace planeview::convert
