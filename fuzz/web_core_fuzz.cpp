// The web page's core (its C interface, built natively here from the same file as the WebAssembly)
// against the program's own path for the same bytes: the file opened by name and read through the
// program's picture file, rendered by its loop and read back. A run shows one or two pictures on one
// machine in turn, as the page and the program both do.
// - Both choose the same kind and the same "looks like a stream" warning for the name and bytes.
//   (Photos are left out: the program reads a PNG and refuses the other formats, the page has no
//   reader for them.)
// - Both refuse the same pictures with the same reason, draw the same number of rows, and leave the
//   same frame, level for level (rows a short picture does not reach keep the picture before).
// - Both know the same photo formats by the same signatures; the bytes that the page says a picture's
//   225 rows need draw the same on their own as all of them (the first picture of a run).
// Input: a byte for the count of pictures, then for each a byte (read-as choice, name ending, whether
// its bytes are repeated to a whole raw picture's size), two bytes of length (little-endian; the last
// picture takes the rest), and its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "machine/frame.h"
#include "machine/video_memory.h"
#include "render/input_kind.h"
#include "render/photo_decoder.h"
#include "render/picture_render.h"
#include "viewer/picture_file.h"
#include "web/core/web_core.h"

namespace {

using fuzzing::require;

// The files of the program's side, one folder per process, removed at exit.
const std::string& work_folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        // Memory where there is a file system of it: the files are written anew for every input.
        const char* place = tmp && *tmp ? tmp : std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(place) + "/planeview-web-fuzz-XXXXXX";
        require(mkdtemp(pattern.data()) != nullptr, "no folder for the files");
        static std::string made;
        made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return pattern;
    }();
    return folder;
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "cannot write a file");
    require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fclose(file) == 0,
            "cannot write a file");
}

constexpr const char* endings[] = {".raw", ".vis", ".pgm", ".VIS", ".Pgm", ""};
// The page's read-as numbers, 0 to 3, as the program's choices.
constexpr planeview::input_choice choices[] = {planeview::input_choice::automatic, planeview::input_choice::raw,
                                               planeview::input_choice::stream, planeview::input_choice::pgm};
static_assert(pv_read_auto == 0 && pv_read_raw == 1 && pv_read_stream == 2 && pv_read_pgm == 3);
constexpr std::size_t whole_raw_bytes = std::size_t{256} * planeview::video_memory::height;

// What the page drew of bytes on a screen of its own.
// What the page drew: levels are the screen's, valid until it draws again.
struct drawn {
    int rows;
    std::string problem;
    const std::uint8_t* levels;
};

bool same_drawing(const drawn& a, const drawn& b)
{
    return a.rows == b.rows && a.problem == b.problem &&
           std::memcmp(a.levels, b.levels, std::size_t{planeview::frame::width} * planeview::frame::height) == 0;
}

// A page's screen, made once: each input makes it new again.
pv_screen& new_screen(int which)
{
    static pv_screen* const screens[] = {pv_screen_create(), pv_screen_create()};
    require(screens[which] != nullptr, "no screen");
    pv_screen_clear(screens[which]);
    return *screens[which];
}

drawn render_on_its_own(int kind, std::span<const std::uint8_t> bytes)
{
    pv_screen* const screen = &new_screen(1);
    const int rows = pv_render(screen, kind, bytes.data(), bytes.size());
    return {rows, pv_problem(), pv_levels(screen)};
}

// The bytes the page says a picture's 225 rows need draw the same as all of them (all: what the
// page drew of them on a new screen); when it says they end first, the picture is short or refused.
void check_bytes_needed(int kind, const std::vector<std::uint8_t>& bytes, const drawn& all)
{
    const int needed = pv_bytes_needed(kind, bytes.data(), bytes.size());
    if (needed < 0) {
        require(all.rows < planeview::video_memory::height, "a whole picture said to need more bytes than it has");
        return;
    }
    require(static_cast<std::size_t>(needed) <= bytes.size(), "more bytes needed than there are");
    if (static_cast<std::size_t>(needed) < bytes.size())
        require(same_drawing(render_on_its_own(kind, std::span(bytes).first(static_cast<std::size_t>(needed))), all),
                "the bytes said to be needed draw otherwise than all");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    const int pictures = 1 + input[0] % 2;
    input = input.subspan(1);

    pv_screen* const screen = &new_screen(0);
    // The program's machine, made once and made new again for each input.
    static const auto machine = std::make_unique<planeview::emulated_screen>();
    planeview::clear_screen(*machine);
    static std::vector<std::uint8_t> bytes;

    for (int i = 0; i < pictures && input.size() >= 3; ++i) {
        const std::uint8_t how = input[0];
        std::size_t length = input[1] | std::size_t{input[2]} << 8;
        input = input.subspan(3);
        length = i + 1 == pictures ? input.size() : std::min(length, input.size());
        bytes.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
        input = input.subspan(length);
        // Repeated to a whole raw picture and a little beyond, so that 225 rows are reachable.
        if (how & 0x80 && !bytes.empty() && bytes.size() < whole_raw_bytes) {
            const std::size_t n = bytes.size();
            bytes.resize(whole_raw_bytes + 100);
            for (std::size_t at = n; at < bytes.size(); at += n)
                std::memcpy(&bytes[at], bytes.data(), std::min(n, bytes.size() - at));
        }

        const int choice = how & 3;  // pv_read_auto, raw, stream, pgm
        const std::string name = "p" + std::to_string(i) + endings[(how >> 2) % std::size(endings)];
        // Photos (PNG, JPEG and WebP read, the other formats refused) are the program's alone: the page has no reader
        // for them, and neither side draws them here.
        const std::span<const std::uint8_t> head(bytes.data(), std::min(bytes.size(), planeview::input_head_size));
        const planeview::input_decision program_reads = planeview::choose_input(choices[choice], name, head);
        const std::string photo = planeview::is_photo(program_reads.kind)
                                      ? planeview::module_of(planeview::photo_format_of(program_reads.kind)).name
                                  : program_reads.refused_format ? program_reads.refused_format
                                                                 : "";
        require(pv_photo_format(choice, name.c_str(), bytes.data(), bytes.size()) == photo,
                "the page and the program know a photo format otherwise");
        if (!photo.empty())
            continue;
        const std::string path = work_folder() + "/" + name;
        write_file(path, bytes);

        // The page.
        const int kind = pv_input_kind(choice, name.c_str(), bytes.data(), bytes.size());
        const bool page_warns = pv_looks_like_stream(choice, name.c_str(), bytes.data(), bytes.size()) != 0;
        const int page_rows = pv_render(screen, kind, bytes.data(), bytes.size());
        const std::string page_problem = pv_problem();
        if (i == 0) {  // drawn on a new screen
            check_bytes_needed(kind, bytes, {page_rows, page_problem, pv_levels(screen)});
        }

        // The program.
        planeview::picture_file file;
        const auto opened = file.open(path.c_str(), choices[choice]);
        require(opened != planeview::picture_file::outcome::cannot_open, "the program cannot open its file");
        require(file.looks_like_stream() == page_warns, "the warning for a stream read as raw differs");
        if (opened == planeview::picture_file::outcome::refused) {
            require(page_rows == -1, "the page draws a picture the program refuses");
            require("cannot be read as PGM: " + page_problem == file.problem(),
                    "the page and the program refuse for different reasons");
            continue;
        }
        require(page_rows >= 0, "the page refuses a picture the program draws");
        const int rows = planeview::render_picture(file.rows(), *machine);
        file.close();
        require(page_rows == rows, "the page and the program draw different numbers of rows");
        static planeview::frame shown;
        planeview::read_frame(machine->memory, shown);
        require(std::memcmp(shown.levels.data(), pv_levels(screen), shown.levels.size()) == 0,
                "the page's frame differs from the program's");
    }
    return 0;
}
