/*
 * Opens a named file or standard input, decides from its first bytes how to read it, and builds
 * the source that rows() hands out. The parts form a chain: file_ feeds input_, and input_ feeds
 * either the row source or a photo read whole into samples and framed. open() leaves the reason
 * for a failure in problem_, and rows() may be called only after it returned ready, since it
 * dereferences rows_.
 */
#include "viewer/picture_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "process/standard_fds.h"
#include "render/photo_input.h"
#include "render/row_source_factory.h"

namespace planeview {

namespace {

// strerror's text, safely from any thread.
std::string system_reason(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);  // the GNU strerror_r: its text, or buffer
}

// The way to read a photo format that is not read (GIF, TIFF, BMP), with its usual file extension.
std::string refusal(const char* format)
{
    // A string_view, so that == compares the text and not the pointers.
    const std::string_view name = format;
    const char* const extension = name == "TIFF" ? "tif" : name == "BMP" ? "bmp" : "gif";
    return std::string("a ") + format + " file, which is not read: make it a PNG (convert photo." + extension +
           " photo.png; planeview(1) shows more) or read it with --input=raw";
}

// Standard input, unless it was closed when the program started or is a directory.
std::unique_ptr<file_input> open_standard_input(int& error)
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || process::closed_stream_reached(st)) {
        error = EBADF;
        return nullptr;
    }
    std::unique_ptr<file_input> input = file_input::standard_input();
    // fstat has already succeeded here, so a null input is reported as a directory.
    error = input ? 0 : EISDIR;
    return input;
}

} // namespace

char* picture_file::standard_input_name()
{
    // One static array, so that each call gives the same address: open() knows standard input by
    // it.
    static char name[] = "-";
    return name;
}

picture_file::outcome picture_file::open(const char* name, input_choice choice, accepting files)
{
    // Compares addresses, not text: a "-" stored anywhere else is opened as a file of that name.
    const bool standard = name == standard_input_name();
    int error = 0;
    const char* not_regular = nullptr;
    if (standard)
        file_ = open_standard_input(error);
    else if (files == accepting::regular_files)
        file_ = file_input::open_regular(name, error, not_regular);
    else
        file_ = file_input::open(name, error);
    if (!file_) {
        // not_regular stays null unless open_regular sets it; the reason then comes from error.
        problem_ = not_regular ? std::string(not_regular) + ", which is not read: --batch reads regular files only"
                               : system_reason(error);
        return outcome::cannot_open;
    }
    input_ = std::make_unique<lookahead_input>(*file_);
    const std::span<const std::uint8_t> head = input_->peek(input_head_size);
    const input_decision decision = standard ? choose_unnamed_input(choice, head) : choose_input(choice, name, head);
    looks_like_stream_ = decision.looks_like_stream;
    if (decision.refused_format) {
        problem_ = refusal(decision.refused_format);
        return outcome::refused;
    }
    if (is_photo(decision.kind)) {
        std::vector<std::uint8_t> samples = read_photo_file(decision.kind, head, *input_, problem_, &out_of_memory_);
        // No samples means the photo could not be read; problem_ and out_of_memory_ were handed to
        // the call for the reason.
        if (samples.empty())
            return outcome::refused;
        rows_ = framed_photo_rows(std::move(samples));
        return outcome::ready;
    }
    rows_ = make_row_source(decision.kind, *input_, problem_);
    if (!rows_) {
        problem_ = "cannot be read as PGM: " + problem_;
        return outcome::refused;
    }
    return outcome::ready;
}

std::string picture_file::read_error() const
{
    // Zero from the file means no failure. After close() there is no file and the answer is empty,
    // so ask before closing.
    return file_ && file_->read_error() ? system_reason(file_->read_error()) : "";
}

std::string rows_problem(int rows, const std::string& read_error)
{
    const std::string counted = std::to_string(rows) + " of " + std::to_string(video_memory::height) + " rows";
    if (!read_error.empty())
        return "cannot be read after " + counted + ": " + read_error;
    return "short file: " + counted;
}

void picture_file::close()
{
    // The reverse of the order in open(): each part was made on a reference to the next one
    // released.
    rows_.reset();
    input_.reset();
    file_.reset();
}

} // namespace planeview
