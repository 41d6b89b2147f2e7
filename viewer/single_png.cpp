/*
 * Renders one input file on a private screen and delivers it as a single PNG, with reasons for
 * failure reported and the outcome returned as an exit status. The two public functions describe
 * their output in a single_output, supply the encoder as a png_maker, and leave the rest to
 * write_one_png. That function refuses bad outputs first, then reads, renders, encodes and finally
 * writes, so the output is untouched until a complete PNG is in memory. A short picture does not
 * stop the writing by itself, but its failure status is carried through to the end.
 */
#include "viewer/single_png.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "convert/same_file.h"
#include "process/write_all.h"
#include "snapshot/thumbnail.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"

namespace planeview {

namespace {

constexpr char standard_output_name[] = "-";

// Whether the output's name leads to the input (standard input when input is its name), so that
// the PNG would take the picture's place.
bool leads_to_the_same_file(const char* input, const char* output)
{
    struct stat in {};
    struct stat out {};
    // The pointer is compared, not the text, so standard input is recognised only when the caller
    // passes the very pointer that standard_input_name() returns.
    const bool in_known = input == picture_file::standard_input_name() ? fstat(STDIN_FILENO, &in) == 0
                                                                        : stat(input, &in) == 0;
    const bool out_known = std::strcmp(output, standard_output_name) == 0 ? fstat(STDOUT_FILENO, &out) == 0
                                                                           : stat(output, &out) == 0;
    // If either side cannot be examined, as with an output that does not exist yet, the answer is
    // false and the run goes on.
    return in_known && out_known && convert::same_file(in, out);
}

using png_maker = std::function<bool(const frame&, std::vector<std::uint8_t>&)>;

// What differs between the callers besides the encoder. With the defaults, a file without a single
// row still gives a PNG.
struct single_output {
    const char* what;  // "thumbnail" or "picture", in the messages
    bool to_standard_output = false;
    bool needs_a_row = false;  // no PNG for a file that gives no row
};

exit_status write_one_png(const char* input, const char* output, input_choice inputs, const single_output& how,
                          const png_maker& make_png)
{
    const std::string name = input;
    // Completes both wordings: "cannot write picture to standard output" or "cannot write picture
    // out.png".
    const std::string shown_output = how.to_standard_output ? "to standard output" : output;
    const std::string cannot = std::string("cannot write ") + how.what + " " + shown_output;
    if (how.to_standard_output && isatty(STDOUT_FILENO)) {
        report(cannot + ": it is a terminal (redirect it, or name a file)");
        return exit_status::failure;
    }
    if (leads_to_the_same_file(input, output)) {
        report(cannot + ": the same file as " + name);
        return exit_status::failure;
    }
    picture_file file;
    if (file.open(input, inputs) != picture_file::outcome::ready) {
        report_file(name, file.problem());  // the system's reason, or what keeps it from being a picture
        return exit_status::failure;
    }
    // A screen of its own, cleared: nothing of another picture shows through a short one.
    const auto screen = std::make_unique<emulated_screen>();
    const int rows = render_picture(file.rows(), *screen);
    const std::string read_error = file.read_error();
    file.close();
    exit_status status = exit_status::success;
    // With 100 rows drawn, the problem is reported and status becomes failure, yet the PNG is
    // still made, its lower rows as the cleared screen left them. Only zero rows together with
    // needs_a_row ends the run here.
    if (rows < video_memory::height) {
        report_file(name, rows_problem(rows, read_error));
        status = exit_status::failure;
        if (rows == 0 && how.needs_a_row) {
            report(std::string("no ") + how.what + " written " + (how.to_standard_output ? "" : "to ") +
                   shown_output + ": " + name + " gives no row");
            return status;
        }
    }

    std::vector<std::uint8_t> png;
    if (!make_png(read_frame(screen->memory), png)) {
        report(cannot + ": the PNG encoder failed");
        return exit_status::failure;
    }
    if (how.to_standard_output) {
        // Cleared so that a short write which sets no errno is not explained by a stale reason
        // from an earlier call.
        errno = 0;
        if (process::write_all(STDOUT_FILENO, png.data(), png.size()) != png.size()) {
            report(cannot + ": " + (errno != 0 ? std::strerror(errno) : "nothing was written"));
            return exit_status::failure;
        }
        // Not plain success: a short picture that was written in full still returns failure.
        return status;
    }
    std::string error;
    if (!replace_file(output, png, error)) {
        report(std::string("cannot write ") + how.what + " " + error);
        return exit_status::failure;
    }
    return status;
}

} // namespace

exit_status write_thumbnail(const char* input, const char* output, int size, palette colours,
                            input_choice inputs)
{
    return write_one_png(input, output, inputs, {.what = "thumbnail"},
                         [&](const frame& picture, std::vector<std::uint8_t>& png) {
                             return encode_thumbnail(picture, colours, thumbnail_shape_for(size), png);
                         });
}

// Settles both meanings of "-" before the shared path. The typed input name is swapped for
// picture_file's own pointer, because leads_to_the_same_file recognises standard input by address.
exit_status write_snapshot_to(const char* input, const char* output, palette colours, png_shape shape,
                              input_choice inputs)
{
    const single_output how{.what = "picture",
                            .to_standard_output = std::strcmp(output, standard_output_name) == 0,
                            .needs_a_row = true};
    // "-" as typed is standard input, as in the file list of a run that shows.
    const char* const source = std::strcmp(input, "-") == 0 ? picture_file::standard_input_name() : input;
    return write_one_png(source, output, inputs, how, [&](const frame& picture, std::vector<std::uint8_t>& png) {
        png_encoder encoder;
        return encode_snapshot(encoder, picture, colours, shape, png);
    });
}

} // namespace planeview
