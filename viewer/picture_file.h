// One named picture file, or standard input, opened for its rows, read as the --input choice and the file's first bytes say.
#pragma once

#include <memory>
#include <string>

#include "render/file_input.h"
#include "render/input_kind.h"
#include "render/lookahead_input.h"
#include "render/picture_render.h"

namespace planeview {

class picture_file {
public:
    enum class outcome {
        ready,        // rows() gives the picture's rows
        cannot_open,  // no such file, no permission, a directory: problem() is the system's reason; or
                      // not a regular file when only those are accepted: problem() says what it is
        refused,      // opened, but not a picture that can be read as its kind: problem() says why
    };

    // The one name that reads standard input: main puts it where the command line says "-", so that a
    // file named "-" that a pattern matched is still a file.
    static char* standard_input_name();

    // Which named files are read: any that opens (a FIFO waits for its writer), or regular files
    // alone, so that a run that must not wait refuses FIFOs and devices. Standard input is read either way.
    enum class accepting { any_file, regular_files };

    // name: a file, or standard_input_name() itself (which auto reads by its first bytes alone).
    outcome open(const char* name, input_choice choice, accepting files = accepting::any_file);
    // Closes the file; rows() is gone with it.
    void close();

    row_source& rows() { return *rows_; }
    // Why the file was not opened or refused ("No such file or directory", "cannot be read as PGM:
    // width 320, not 256", "a JPEG photo, which is not read: ...").
    const std::string& problem() const { return problem_; }
    // Read as raw under auto although it starts like a stream.
    bool looks_like_stream() const { return looks_like_stream_; }
    // Refused for want of memory: it may be read when less is in use.
    bool out_of_memory() const { return out_of_memory_; }
    // After the rows: the system's reason when reading failed before the file's end, else empty.
    std::string read_error() const;

private:
    std::unique_ptr<file_input> file_;
    std::unique_ptr<lookahead_input> input_;
    std::unique_ptr<row_source> rows_;
    std::string problem_;
    bool looks_like_stream_ = false;
    bool out_of_memory_ = false;
};

// The warning for a file read as raw under auto although it starts like a stream.
inline constexpr const char* looks_like_stream_warning =
    "starts like a stream file but is shown as a raw image; --input=stream reads it as a stream";

// What is wrong with a picture that gave rows of its 225: "short file: 100 of 225 rows", or, when a
// read failed (read_error, the system's reason), "cannot be read after 100 of 225 rows: REASON".
std::string rows_problem(int rows, const std::string& read_error);

} // namespace planeview
