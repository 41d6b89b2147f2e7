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

// What saving a picture had to say, kept until the picture is on the screen, so that the lines go
// under it: a note about the name taken, and the failure.
struct save_outcome {
    bool saved = true;
    std::string note, error;

    void report_for(const char* name) const
    {
        if (!note.empty())
            report_file(name, note);
        if (!saved)
            report("cannot save snapshot " + error);
    }
};

save_outcome save_snapshot(snapshot_writer* snapshots, const char* name, const frame& picture)
{
    save_outcome outcome;
    if (snapshots)
        outcome.saved = snapshots->save(name, picture, outcome.error, &outcome.note);
    return outcome;
}

} // namespace

void write_usage()
{
    write_message(("Usage: " + program_name() + " file1 file2 .... \n").c_str());
    write_message("\tdisplays a digitized image in infile\n");
    write_message("\thit SP bar for next file, or CR to exit");
}

exit_status show_files(int count, char** names, display& screen, emulated_screen& machine, frame& picture,
                       snapshot_writer* snapshots, input_choice inputs)
{
    bool shown = false;  // a picture is on the screen
    // Messages go below the picture on the screen, on lines of their own.
    const auto messages_follow = [&] {
        if (shown)
            screen.message_follows();
    };
    // A failure ends the run after its message; a picture on the screen stays until it has been seen.
    const auto fail = [&] {
        if (shown)
            screen.hold_last_screen();
        return exit_status::failure;
    };
    for (int i = 1; i < count; ++i) {
        picture_file file;
        const picture_file::outcome opened = file.open(names[i], inputs);
        if (opened != picture_file::outcome::ready) {
            // The fixed text, and as the converters do the name and the reason.
            messages_follow();
            write_message("cant open inputfile--exiting!!\n");
            report_file(names[i], file.problem());
            return fail();
        }
        const int rows = render_picture(file.rows(), machine);
        const std::string read_error = file.read_error();
        file.close();
        const bool complete = rows == video_memory::height;
        read_frame(machine.memory, picture);
        // The rows drawn so far stay on the screen, and in the snapshot. A complete picture that cannot
        // be saved is not shown: the run ends at its message.
        const save_outcome saving = save_snapshot(snapshots, names[i], picture);
        if (complete && !saving.saved) {
            messages_follow();
            saving.report_for(names[i]);
            return fail();
        }
        screen.show(picture, names[i]);
        shown = true;
        const bool warned = file.looks_like_stream() || !saving.note.empty() || !complete;
        if (warned)
            messages_follow();
        if (file.looks_like_stream())
            report_file(names[i], looks_like_stream_warning);
        if (!complete) {
            write_message("ERR found\n");
            report_file(names[i], rows_problem(rows, read_error));
        }
        saving.report_for(names[i]);
        if (!complete)
            return fail();
        if (screen.read_key() == carriage_return)
            return exit_status::success;
    }
    return exit_status::success;
}

} // namespace planeview
