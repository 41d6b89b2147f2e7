#include "file_loop.h"

#include <cstdio>

#include <sys/stat.h>

#include "frame.h"
#include "row_render.h"

namespace planeview {

namespace {

constexpr int carriage_return = 13;

// Each message is its text and then a line end.
void write_message(const char* text)
{
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
}

std::uint8_t row_buffer[row_samples];

// Opens a picture for binary reading. A directory opens on this host but holds no picture: it counts
// as a file that cannot be opened.
std::FILE* open_picture(const char* name)
{
    std::FILE* file = std::fopen(name, "rb");
    struct stat st {};
    if (file && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Renders the file's first 225 rows; false if a row yields fewer than 256 bytes.
bool render_picture(std::FILE* file, video_memory& memory)
{
    start_picture();
    for (int row = 0; row < video_memory::height; ++row) {
        if (std::fread(row_buffer, 1, row_samples, file) != row_samples)
            return false;
        expand_row(row_buffer);
        dither_row(memory, static_cast<std::int16_t>(row));
        swap_rows();
    }
    return true;
}

bool save_snapshot(snapshot_writer* snapshots, const char* name, const frame& picture)
{
    if (!snapshots)
        return true;
    std::string error;
    if (snapshots->save(name, picture, error))
        return true;
    std::fprintf(stderr, "planeview: cannot save snapshot %s\n", error.c_str());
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
        std::FILE* file = open_picture(names[i]);
        if (!file) {
            write_message("cant open inputfile--exiting!!\n");
            return exit_status::failure;
        }
        const bool complete = render_picture(file, memory);
        std::fclose(file);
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
