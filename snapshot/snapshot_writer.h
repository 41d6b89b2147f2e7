// Saves finished pictures as PNG files in one directory: DIR/NAME.png, NAME being the base name of the
// picture's file without its last extension.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "machine/frame.h"
#include "names/file_names.h"
#include "png/png_encoder.h"
#include "snapshot/guarded_temporary.h"

namespace planeview {

// The picture's shape in the file, its pixels 4-bit indices into a palette of the eight colours.
// screen: 640 x 225, as the video memory holds it, with a pHYs chunk saying that a pixel is twice as tall
// as wide (for the viewers that honour it). tall: 640 x 450, every row twice, the shape the screen
// shows, in square pixels.
enum class png_shape { screen, tall };

struct snapshot_options {
    png_shape shape = png_shape::screen;
    bool replace = false;  // over an existing NAME.png, instead of NAME-2.png
};

// Puts bytes in target so that a failure leaves target as it was: a temporary beside it (removed by
// an ending signal), given an ordinary new file's mode (0666 less the umask), is renamed over it. A
// symbolic link is followed, the file it leads to replaced. Written as they are instead: an empty
// regular file, which a thumbnail service made and reads through the descriptor it keeps (emptied
// again when the write fails), and what is not a regular file (a device, a pipe). On failure returns
// false with error holding "<target>: <reason>".
bool replace_file(const std::string& target, std::span<const std::uint8_t> bytes, std::string& error);

// Encodes the picture as a snapshot of shape in colours, with encoder; false when memory ran out.
bool encode_snapshot(png_encoder& encoder, const frame& picture, palette colours, png_shape shape,
                     std::vector<std::uint8_t>& png);

class snapshot_writer {
public:
    // Takes the umask as it is now, for the snapshots' permissions: made before other threads create
    // files where the system shows the umask only by changing it (process/file_mask.h).
    snapshot_writer(std::string directory, palette colours, snapshot_options options = {});

    // Writes the picture atomically (a temporary file in the directory, then linked or renamed into
    // place). Without replace never over an existing file: if NAME.png exists, NAME-2.png, NAME-3.png,
    // ...; with replace the rename puts it in the place of NAME.png, which readers see whole, old or
    // new. Never over a snapshot that this writer wrote, with or without replace: the picture takes the
    // next name instead, and note (when given) says so; else note is left empty. A name passed over
    // stays passed over for the rest of the run (a file removed meanwhile leaves its name unused), so
    // that each name is tried once. The directory and its parents are created when missing. On failure returns false with error holding "<file>: <reason>".
    bool save(const std::string& source_name, const frame& picture, std::string& error, std::string* note = nullptr);

    // The same for a picture encoded already (with encode(), on any thread).
    bool save_encoded(const std::string& source_name, std::span<const std::uint8_t> png, std::string& error,
                      std::string* note = nullptr);
    // Encodes the picture as this writer's snapshots are, with encoder (one a thread); false when memory
    // ran out. Touches nothing of the writer's, so that several threads encode at once.
    bool encode(png_encoder& encoder, const frame& picture, std::vector<std::uint8_t>& png) const;

    const std::string& directory() const { return directory_; }

private:
    // Where the search for a stem's next name stands.
    struct stem_progress {
        int next_suffix = 1;  // the first name not passed over yet: 1 is NAME.png, k NAME-k.png
        std::string first_mine;  // the first of this run's snapshots passed over, and its picture
        std::string first_mine_source;
    };
    // The stem's name with suffix, in the directory.
    std::string candidate(const std::string& stem, int suffix) const;

    std::string directory_;
    palette colours_;
    snapshot_options options_;
    mode_t file_mode_;  // an ordinary new file's: 0666 less the umask
    bool directory_ready_ = false;
    temporary_guards_kept guards_kept_;  // the signal handlers installed once for all the snapshots
    png_encoder encoder_;  // save's, kept from one picture to the next
    std::vector<std::uint8_t> encoded_;
    std::unordered_map<std::string, std::string> written_;  // this run's snapshots: path -> source name
    std::unordered_map<std::string, stem_progress> stems_;
};

} // namespace planeview
