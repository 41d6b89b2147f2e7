#include "snapshot/snapshot_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process/file_mask.h"
#include "process/write_all.h"
#include "snapshot/guarded_temporary.h"

namespace planeview {

namespace {

std::string join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// mkdir -p: creates each missing component; 0 or the errno of the first failure.
int make_directories(const std::string& path)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (end == std::string::npos)
            break;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Writes all bytes to fd; 0 or errno.
int write_whole(int fd, std::span<const std::uint8_t> bytes)
{
    if (process::write_all(fd, bytes.data(), bytes.size()) == bytes.size())
        return 0;
    return errno != 0 ? errno : EIO;
}

// The permissions an ordinary new file gets under the process's umask.
mode_t new_file_mode() { return static_cast<mode_t>(0666 & ~process::file_creation_mask()); }

// Writes bytes into a guarded temporary, gives it mode (mkstemp makes its file 0600) and closes it:
// 0 or errno.
int fill_temporary(const guarded_temporary& temporary, std::span<const std::uint8_t> bytes, mode_t mode)
{
    int code = write_whole(temporary.fd(), bytes);
    if (code == 0 && fchmod(temporary.fd(), mode) != 0)
        code = errno;
    if (close(temporary.fd()) != 0 && code == 0)
        code = errno;
    return code;
}

// Moves temporary to target unless target exists: 0, EEXIST when taken, or another errno.
int publish_no_replace(const std::string& temporary, const std::string& target)
{
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system lacks the flag: a hard link is just as atomic and fails on an existing target.
    if (link(temporary.c_str(), target.c_str()) == 0) {
        unlink(temporary.c_str());
        return 0;
    }
    return errno;
}

// The folder part of path, up to its last slash: a temporary there is on the same file system.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes bytes into the file that is there (a device, a pipe, an empty file); an empty file that
// the write fails to fill is emptied again. 0 or errno.
int write_in_place(const std::string& file, bool regular, std::span<const std::uint8_t> bytes)
{
    const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int code = write_whole(fd, bytes);
    if (code != 0 && regular) {
        // Part of a PNG would be a broken thumbnail. The write's reason is told either way.
        [[maybe_unused]] const int emptied = ftruncate(fd, 0);
    }
    if (close(fd) != 0 && code == 0)
        code = errno;
    return code;
}

// Writes bytes to a guarded temporary beside file, with an ordinary new file's mode, and renames it
// over file: a failure at any point leaves file as it was and no temporary. 0 or errno.
int write_by_rename(const std::string& file, std::span<const std::uint8_t> bytes)
{
    guarded_temporary temporary(folder_of(file) + ".planeview-XXXXXX");
    if (!temporary.valid())
        return errno;
    int code = fill_temporary(temporary, bytes, new_file_mode());
    if (code == 0 && std::rename(temporary.path().c_str(), file.c_str()) != 0)
        code = errno;
    if (code == 0)
        temporary.release();
    else
        temporary.remove();
    return code;
}

} // namespace

bool replace_file(const std::string& target, std::span<const std::uint8_t> bytes, std::string& error)
{
    std::string file = target;
    if (char* real = realpath(target.c_str(), nullptr)) {
        file = real;
        std::free(real);
    }
    struct stat st {};
    const bool exists = stat(file.c_str(), &st) == 0;
    const int code = exists && (!S_ISREG(st.st_mode) || st.st_size == 0)
                         ? write_in_place(file, S_ISREG(st.st_mode), bytes)
                         : write_by_rename(file, bytes);
    if (code == 0)
        return true;
    error = target + ": " + std::strerror(code);
    return false;
}

snapshot_writer::snapshot_writer(std::string directory, palette colours, snapshot_options options) :
    directory_(std::move(directory)), colours_(colours), options_(options),
    file_mode_(new_file_mode())
{
}

bool encode_snapshot(png_encoder& encoder, const frame& picture, palette colours, png_shape shape,
                     std::vector<std::uint8_t>& png)
{
    const png_description image{.width = frame::width,
                                 .height = frame::height,
                                 .colour = png_colour::indexed,
                                 .level_colours = &palette_colours(colours),
                                 .rows_doubled = shape == png_shape::tall,
                                 .tall_pixels = shape == png_shape::screen};
    return encoder.encode(picture.levels, image, png);
}

bool snapshot_writer::encode(png_encoder& encoder, const frame& picture, std::vector<std::uint8_t>& png) const
{
    return encode_snapshot(encoder, picture, colours_, options_.shape, png);
}

bool snapshot_writer::save(const std::string& source_name, const frame& picture, std::string& error, std::string* note)
{
    if (!encode(encoder_, picture, encoded_)) {
        error = join(directory_, snapshot_stem(source_name) + ".png") + ": " + std::strerror(ENOMEM);
        return false;
    }
    return save_encoded(source_name, encoded_, error, note);
}

std::string snapshot_writer::candidate(const std::string& stem, int suffix) const
{
    return join(directory_, suffix == 1 ? stem + ".png" : stem + "-" + std::to_string(suffix) + ".png");
}

bool snapshot_writer::save_encoded(const std::string& source_name, std::span<const std::uint8_t> png,
                                   std::string& error, std::string* note)
{
    if (note)
        note->clear();
    const std::string stem = snapshot_stem(source_name);
    // NAME.png, then NAME-2.png, NAME-3.png, ...: the first that is neither this run's nor, without
    // replace, taken at all. The names passed over stay passed over for the rest of the run, so that the
    // search goes on where the stem's last one ended instead of asking the system about every name
    // again. The attempts are bounded only to stop a runaway loop.
    constexpr int most_suffixes = 100000;
    std::string target = candidate(stem, 1);
    const auto fail = [&](int code) {
        error = target + ": " + std::strerror(code);
        return false;
    };

    if (!directory_ready_) {
        if (const int code = make_directories(directory_))
            return fail(code);
        directory_ready_ = true;
    }

    // Short, so that it fits wherever the snapshot's own name does.
    guarded_temporary temporary_file(join(directory_, ".planeview-XXXXXX"));
    if (!temporary_file.valid())
        return fail(errno);
    const std::string& temporary = temporary_file.path();
    int code = fill_temporary(temporary_file, png, file_mode_);

    stem_progress& progress = stems_[stem];
    if (code == 0)
        target = candidate(stem, progress.next_suffix);
    while (code == 0) {
        const auto mine = written_.find(target);
        if (mine != written_.end()) {
            if (progress.first_mine.empty()) {
                progress.first_mine = target;
                progress.first_mine_source = mine->second;
            }
        } else {
            // Created only where no file is: one that another program made meanwhile is passed over.
            if (options_.replace)
                code = std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
            else
                code = publish_no_replace(temporary, target);
            if (code == 0) {
                temporary_file.release();
                if (note && !progress.first_mine.empty())
                    note->append("saved as ")
                        .append(target)
                        .append(", since ")
                        .append(progress.first_mine)
                        .append(" holds ")
                        .append(progress.first_mine_source)
                        .append(" from this run");
                if (progress.first_mine.empty()) {
                    progress.first_mine = target;
                    progress.first_mine_source = source_name;
                }
                written_.emplace(target, source_name);
                ++progress.next_suffix;
                return true;
            }
            if (code != EEXIST)
                break;
            code = 0;
        }
        if (progress.next_suffix >= most_suffixes) {
            code = EEXIST;
            break;
        }
        target = candidate(stem, ++progress.next_suffix);
    }
    temporary_file.remove();
    return fail(code);
}

} // namespace planeview
