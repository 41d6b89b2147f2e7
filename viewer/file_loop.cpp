#include "viewer/file_loop.h"

#include <cstdio>
#include <memory>

#include "machine/frame.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"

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
    std::string note;
    const bool saved = snapshots->save(name, picture, error, &note);
    if (!note.empty())
        report_file(name, note);
    if (!saved)
        report("cannot save snapshot " + error);
    return saved;
}

} // namespace

void write_usage()
{
    write_message(("Usage: " + program_name() + " file1 file2 .... \n").c_str());
    write_message("\tdisplays a digitized image in infile\n");
    write_message("\thit SP bar for next file, or CR to exit");
}

exit_status show_files(int count, char** names, display& screen, emulated_screen& machine,
                       snapshot_writer* snapshots, input_choice inputs)
{
    bool shown = false;  // a picture is on the screen
    // A failure ends the run after its message; a picture on the screen stays until it has been seen.
    const auto fail = [&] {
        if (shown)
            screen.hold_last_screen();
        return exit_status::failure;
    };
    for (int i = 1; i < count; ++i) {
        picture_file file;
        const picture_file::outcome opened = file.open(names[i], inputs);
        if (opened == picture_file::outcome::refused)
            report_file(names[i], file.problem());
        if (opened != picture_file::outcome::ready) {
            write_message("cant open inputfile--exiting!!\n");
            return fail();
        }
        if (file.looks_like_stream())
            report_file(names[i], looks_like_stream_warning);
        const int rows = render_picture(file.rows(), machine);
        const std::string read_error = file.read_error();
        file.close();
        const bool complete = rows == video_memory::height;
        const frame picture = read_frame(machine.memory);
        if (!complete) {
            // The rows drawn so far stay on the screen, and in the snapshot.
            write_message("ERR found\n");
            report_file(names[i], rows_problem(rows, read_error));
            save_snapshot(snapshots, names[i], picture);
            screen.show(picture, names[i]);
            shown = true;
            return fail();
        }
        if (!save_snapshot(snapshots, names[i], picture))
            return fail();
        screen.show(picture, names[i]);
        shown = true;
        if (screen.read_key() == carriage_return)
            return exit_status::success;
    }
    return exit_status::success;
}

} // namespace planeview
