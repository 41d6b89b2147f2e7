#include "file_loop.h"

#include <cstdio>

#include <sys/stat.h>

#include "frame.h"
#include "picture_render.h"

namespace planeview {

namespace {


// Each message is its text and then a line end.
void write_message(const char* text)
{
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
}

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

// The rows of a raw image file; a read that yields fewer than 256 bytes ends the picture.
class raw_file_source final : public row_source {
public:
    explicit raw_file_source(std::FILE* file) : file_(file) {}
    bool next_row(std::span<std::uint8_t, row_samples> row) override
    {
        return std::fread(row.data(), 1, row.size(), file_) == row.size();
    }

private:
    std::FILE* file_;
};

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
        raw_file_source rows(file);
        const bool complete = render_picture(rows, memory) == video_memory::height;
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
