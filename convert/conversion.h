// The command line, file handling, messages and exit statuses that both converters share. Each
// converter supplies its texts, which of its files may be binary graymaps, and a block codec; the
// driver owns the streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace planeview::convert {

enum class exit_status : int { success = 0, failure = 1, usage = 2 };

// How a converter reads photos as file1 (rawtovis): which --input words name a photo kind, which kind
// a file's first bytes show, and the photo framed into a raw image.
class photo_reader {
public:
    virtual ~photo_reader() = default;
    // The --input words of the photo kinds, "png|jpeg|webp" (for the usage line's list).
    virtual const char* kind_words() const = 0;
    // word is one of kind_words.
    virtual bool names_kind(std::string_view word) const = 0;
    // The photo kind file1 is read as: under word (auto, or a kind's word) from head, its first
    // bytes (input_head_size of them, fewer when the file is shorter); empty for a raw image.
    virtual std::string kind_of(std::string_view word, std::span<const std::uint8_t> head) const = 0;
    // The photo of kind read from fd, after first (the bytes read from it already, empty when its head
    // was only looked at), framed into samples; false with problem (the whole reason: "cannot be read
    // as JPEG: ...").
    virtual bool frame(const std::string& kind, std::span<const std::uint8_t> head, std::span<const std::uint8_t> first,
                       int fd, std::vector<std::uint8_t>& samples, std::string& problem) const = 0;
};

// The bytes of a file's start that photo_reader::kind_of looks at.
inline constexpr std::size_t photo_head_bytes = 18;

struct converter {
    const char* name;         // the program's own name, for when argv[0] gives none
    const char* usage_rest;   // the usage line after "Usage: NAME"
    const char* usage_second; // the usage text's second line
    const char* files_help;   // --help's lines on file1 and file2
    bool reads_pgm;   // file1 named *.pgm is read as a binary graymap of our pictures
    bool writes_pgm;  // file2 named *.pgm is written as one
    // Photos read as file1, and --input (auto, raw, pgm when reads_pgm, and the photo kinds) taken;
    // null: neither.
    const photo_reader* photos = nullptr;
    const char* input_help = "";  // --help's lines on --input, for a converter that reads photos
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
