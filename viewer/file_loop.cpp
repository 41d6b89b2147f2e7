#include "file_loop.h"

#include <cstdio>
#include <memory>

#include "file_input.h"
#include "frame.h"
#include "picture_render.h"
#include "raw_row_source.h"
#include "report.h"

namespace planeview {

namespace {

// Each message is its text and then a line end.
void write_message(const char* text)
{
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
}

bool save_snapshot(snapshot_writer* snapshots, const char* name, const frame& picture)
{
    if (!snapshots)
        return true;
    std::string error;
    if (snapshots->save(name, picture, error))
        return true;
    report("cannot save snapshot " + error);
    return false;
}

} // namespace

void write_usage()
{
    write_message("Usage: planeview file1 file2 .... \n");
    write_message("\tdisplays a digitized image in infile\n");
    write_message("\thit SP bar for next file, or CR to exit");
}

exit_status show_files(std::int16_t count, char** names, display& screen, video_memory& memory,
                       snapshot_writer* snapshots)
{
    for (int i = 1; i < count; ++i) {
        std::unique_ptr<file_input> file = file_input::open(names[i]);
        if (!file) {
            write_message("cant open inputfile--exiting!!\n");
            return exit_status::failure;
        }
        raw_row_source rows(*file);
        const bool complete = render_picture(rows, memory) == video_memory::height;
        file.reset();
        const frame picture = read_frame(memory);
        if (!complete) {
            // The rows drawn so far stay on the screen, and in the snapshot.
            write_message("ERR found\n");
            save_snapshot(snapshots, names[i], picture);
            screen.show(picture, names[i]);
            return exit_status::failure;
        }
        if (!save_snapshot(snapshots, names[i], picture))
            return exit_status::failure;
        screen.show(picture, names[i]);
        if (screen.read_key() == carriage_return)
            return exit_status::success;
    }
    return exit_status::success;
}

} // namespace planeview
