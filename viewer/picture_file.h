// One named picture file opened for its rows, read as the --input choice and the file's first bytes say.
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
        cannot_open,  // no such file, no permission, a directory
        refused,      // opened, but not a picture that can be read as its kind: problem() says why
    };

    outcome open(const char* name, input_choice choice);
    // Closes the file; rows() is gone with it.
    void close();

    row_source& rows() { return *rows_; }
    const std::string& problem() const { return problem_; }
    // Read as raw under auto although it starts like a stream.
    bool looks_like_stream() const { return looks_like_stream_; }

private:
    std::unique_ptr<file_input> file_;
    std::unique_ptr<lookahead_input> input_;
    std::unique_ptr<row_source> rows_;
    std::string problem_;
    bool looks_like_stream_ = false;
};

} // namespace planeview
