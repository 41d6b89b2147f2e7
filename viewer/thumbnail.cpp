#include "viewer/thumbnail.h"

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "convert/same_file.h"
#include "snapshot/snapshot_writer.h"
#include "snapshot/thumbnail.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"

namespace planeview {

namespace {

// Whether the output's name leads to the input (standard input when input is its name), so that
// the thumbnail would take the picture's place.
bool leads_to_the_same_file(const char* input, const char* output)
{
    struct stat in {};
    struct stat out {};
    const bool in_known = input == picture_file::standard_input_name() ? fstat(STDIN_FILENO, &in) == 0
                                                                        : stat(input, &in) == 0;
    return in_known && stat(output, &out) == 0 && convert::same_file(in, out);
}

} // namespace

exit_status write_thumbnail(const char* input, const char* output, int size, palette colours,
                            input_choice inputs)
{
    const std::string name = input;
    if (leads_to_the_same_file(input, output)) {
        report(std::string("cannot write thumbnail ") + output + ": the same file as " + name);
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
    if (rows < video_memory::height) {
        report_file(name, rows_problem(rows, read_error));
        status = exit_status::failure;
    }

    std::vector<std::uint8_t> png;
    std::string error;
    if (!encode_thumbnail(read_frame(screen->memory), colours, thumbnail_shape_for(size), png)) {
        report(std::string("cannot write thumbnail ") + output + ": the PNG encoder failed");
        return exit_status::failure;
    }
    if (!replace_file(output, png, error)) {
        report("cannot write thumbnail " + error);
        return exit_status::failure;
    }
    return status;
}

} // namespace planeview
