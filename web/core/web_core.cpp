/*
 * Wraps the C++ picture code in plain C functions, turning integer codes and raw pointers into
 * enums and spans, and returning counts, codes or pointers. A screen is created, rendered to and
 * read as levels, which pv_pixels or pv_cell then turn into colours; a photo is created, fed rows
 * from the top and read as samples, which pv_encode_stream can take. Returned pointers are not the
 * caller's to free: they lead into a screen, a photo or static storage. The problem text, palette
 * bytes and snapshot stem are shared by all callers without a lock, so calls belong on one thread.
 */
#include "web/core/web_core.h"

#include <array>
#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "machine/frame.h"
#include "machine/pixels.h"
#include "machine/video_memory.h"
#include "names/file_names.h"
#include "render/input_kind.h"
#include "render/memory_input.h"
#include "render/photo_frame.h"
#include "render/picture_render.h"
#include "render/row_source_factory.h"
#include "sheet/sheet_cell.h"
#include "stream/encoder.h"

// The machine and a separate copy of its picture. pv_levels reads the copy, so whatever changes
// the video memory must also bring shown up to date, as pv_render and pv_screen_clear do.
struct pv_screen {
    planeview::emulated_screen screen;
    planeview::frame shown;
};

struct pv_photo {
    planeview::photo_framer framer;
};

namespace {

// One text for all screens, about the latest pv_render whichever screen it drew on.
// pv_bytes_needed uses a string of its own so that it leaves this one alone.
std::string last_problem;

// Any number other than 1 gives gray.
planeview::palette colours_of(int palette) { return palette == 1 ? planeview::palette::z100 : planeview::palette::gray; }

// A number that is neither stream nor pgm is read as raw.
planeview::input_kind kind_of(int kind)
{
    return kind == pv_kind_stream ? planeview::input_kind::stream
           : kind == pv_kind_pgm  ? planeview::input_kind::pgm
                                  : planeview::input_kind::raw;
}

// Bytes from memory, counted as they are read.
class counted_input final : public planeview::byte_input {
public:
    explicit counted_input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> out) override
    {
        const std::size_t n = bytes_.read(out);
        read_ += n;
        // A read that returns less than was asked marks the end, and the mark stays. Taking
        // exactly the last bytes does not set it: after 10 of 10 bytes ended_ is still false, and
        // the next read, which gets 0, sets it.
        ended_ = ended_ || n < out.size();
        return n;
    }
    std::size_t bytes_read() const { return read_; }
    bool ended() const { return ended_; }

private:
    planeview::memory_input bytes_;
    std::size_t read_ = 0;
    bool ended_ = false;
};

// The one decision behind pv_input_kind, pv_photo_format and pv_looks_like_stream, so the three
// agree on the same arguments. An unknown choice counts as automatic, a null name as an empty one,
// and at most input_head_size bytes are looked at, however large the size.
planeview::input_decision decide(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    const planeview::input_choice chosen = choice == pv_read_raw      ? planeview::input_choice::raw
                                           : choice == pv_read_stream ? planeview::input_choice::stream
                                           : choice == pv_read_pgm    ? planeview::input_choice::pgm
                                                                      : planeview::input_choice::automatic;
    const std::span<const std::uint8_t> head(bytes, std::min(size, planeview::input_head_size));
    return planeview::choose_input(chosen, name ? name : "", head);
}

} // namespace

extern "C" {

// The nothrow form gives null when the allocation fails, which a C caller can test, where an
// exception could not be caught.
pv_screen* pv_screen_create(void) { return new (std::nothrow) pv_screen; }

// A null screen is allowed, since delete ignores it.
void pv_screen_destroy(pv_screen* screen) { delete screen; }

void pv_screen_clear(pv_screen* screen)
{
    planeview::clear_screen(screen->screen);
    // The copy is zeroed directly instead of being read back, so pv_levels shows the cleared
    // screen at once.
    screen->shown.levels.fill(0);
}

int pv_render(pv_screen* screen, int kind, const uint8_t* bytes, size_t size)
{
    // Emptied first, so a reason from an earlier refusal does not outlive a picture that draws.
    last_problem.clear();
    // Declared before rows because the row source reads from it while drawing, so it has to live
    // longer.
    planeview::memory_input input(std::span<const std::uint8_t>(bytes, size));
    const std::unique_ptr<planeview::row_source> rows = planeview::make_row_source(kind_of(kind), input, last_problem);
    // Returning before anything is drawn leaves both the video memory and the frame copy as they
    // were.
    if (!rows)
        return -1;
    const int drawn = planeview::render_picture(*rows, screen->screen);
    // The whole memory is read back, not just the new rows: after a picture of 100 rows, levels
    // from row 100 down are those of whatever was there before.
    screen->shown = planeview::read_frame(screen->screen.memory);
    return drawn;
}

const char* pv_problem(void) { return last_problem.c_str(); }

// A dry run of pv_render: the same row source is built over a counting input, and its rows go into
// a scratch buffer that is overwritten each time.
int pv_bytes_needed(int kind, const uint8_t* bytes, size_t size)
{
    counted_input input(std::span<const std::uint8_t>(bytes, size));
    std::string problem;
    const std::unique_ptr<planeview::row_source> rows = planeview::make_row_source(kind_of(kind), input, problem);
    int whole = 0;
    if (rows) {
        std::array<std::uint8_t, planeview::row_samples> row{};
        // The height is tested first, so no row past the last is requested and the count does not
        // grow beyond what the picture needs.
        while (whole < planeview::video_memory::height && rows->next_row(row))
            ++whole;
    }
    // Only running out of bytes gives -1, as more of them might complete the picture. If the
    // source stops or is refused with bytes still unread, the count so far is returned. Once all
    // rows are whole, reaching the end no longer matters.
    if (whole < planeview::video_memory::height && input.ended())
        return -1;
    return static_cast<int>(input.bytes_read());
}

// Leads into the screen's own frame, so a later pv_render or pv_screen_clear changes the values,
// and pv_screen_destroy ends them.
const uint8_t* pv_levels(const pv_screen* screen) { return screen->shown.levels.data(); }

int pv_frame_width(void) { return planeview::frame::width; }

int pv_frame_height(void) { return planeview::frame::height; }

int pv_row_repeat(void) { return planeview::frame::row_repeat; }

const uint8_t* pv_palette(int palette)
{
    // Three bytes for each of 8 levels, so level 5 lies at 15, 16 and 17. The buffer is shared by
    // both palettes: asking for the other one overwrites what an earlier pointer shows.
    static std::array<std::uint8_t, 24> bytes;
    const auto& colours = planeview::palette_colours(colours_of(palette));
    for (std::size_t level = 0; level < colours.size(); ++level) {
        bytes[3 * level] = colours[level].r;
        bytes[3 * level + 1] = colours[level].g;
        bytes[3 * level + 2] = colours[level].b;
    }
    return bytes.data();
}

void pv_pixels(const uint8_t* levels, int palette, int format, int row_repeat, uint8_t* out)
{
    // An unknown format falls back to one gray byte per pixel.
    const planeview::pixel_format layout = format == pv_rgba8  ? planeview::pixel_format::rgba8
                                           : format == pv_rgb8 ? planeview::pixel_format::rgb8
                                                               : planeview::pixel_format::gray8;
    const std::size_t row_bytes = planeview::frame::width * planeview::bytes_per_pixel(layout);
    // A repeat of 0 or less counts as 1.
    const auto repeat = static_cast<std::size_t>(std::max(row_repeat, 1));
    for (std::size_t y = 0; y < planeview::frame::height; ++y) {
        // Each row of levels is converted once and then copied below itself. With rgba8 and a
        // repeat of 2, a row takes 640 x 4 = 2560 bytes, so level row 10 starts at 10 x 2 x 2560 =
        // 51200 and fills output rows 20 and 21.
        uint8_t* const row = out + y * repeat * row_bytes;
        planeview::levels_to_pixels(std::span<const std::uint8_t>(levels + y * planeview::frame::width,
                                                                  planeview::frame::width),
                                    colours_of(palette), layout, row);
        for (std::size_t r = 1; r < repeat; ++r)
            std::copy_n(row, row_bytes, row + r * row_bytes);
    }
}

void pv_cell(const uint8_t* levels, int palette, uint8_t* out)
{
    planeview::draw_cell(std::span<const std::uint8_t>(levels, std::size_t{planeview::frame::width} * planeview::frame::height), colours_of(palette),
                         planeview::pixel_format::rgba8, out);
}

int pv_cell_width(void) { return planeview::cell_width; }

int pv_cell_height(void) { return planeview::cell_height; }

int pv_input_kind(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    switch (decide(choice, name, bytes, size).kind) {
    case planeview::input_kind::stream:
        return pv_kind_stream;
    case planeview::input_kind::pgm:
        return pv_kind_pgm;
    case planeview::input_kind::png:  // photos reach the page's core as samples, not as files
    case planeview::input_kind::jpeg:
    case planeview::input_kind::webp:
    case planeview::input_kind::raw:
        break;
    }
    return pv_kind_raw;
}

const char* pv_photo_format(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    const planeview::input_decision decision = decide(choice, name, bytes, size);
    switch (decision.kind) {
    case planeview::input_kind::png:
        return "PNG";
    case planeview::input_kind::jpeg:
        return "JPEG";
    case planeview::input_kind::webp:
        return "WebP";
    default:
        break;
    }
    // Reached for kinds that are not readable photos: the refused format's name if there is one,
    // else an empty string, so the result is never null.
    return decision.refused_format ? decision.refused_format : "";
}

int pv_looks_like_stream(int choice, const char* name, const uint8_t* bytes, size_t size)
{
    return decide(choice, name, bytes, size).looks_like_stream ? 1 : 0;
}

pv_photo* pv_photo_create(int width, int height)
{
    // The sign is tested before the casts, since -1 would otherwise become 4294967295 as an
    // unsigned side.
    if (width < 1 || height < 1 ||
        !planeview::photo_framer::fits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        return nullptr;
    return new (std::nothrow) pv_photo{planeview::photo_framer(static_cast<std::uint32_t>(width),
                                                               static_cast<std::uint32_t>(height),
                                                               planeview::photo_layout::rgba8)};
}

void pv_photo_destroy(pv_photo* photo) { delete photo; }

// Rows go to the framer one at a time, so a photo may be split over several calls as long as they
// come in order. At a width of 100 a row is 400 bytes and row 3 of the call starts at byte 1200. A
// count of 0 or less adds nothing.
void pv_photo_add_rows(pv_photo* photo, const uint8_t* rgba, int rows)
{
    const std::size_t row_bytes = 4 * std::size_t{photo->framer.width()};
    for (int y = 0; y < rows; ++y)
        photo->framer.add_row(std::span<const std::uint8_t>(rgba + static_cast<std::size_t>(y) * row_bytes, row_bytes));
}

const uint8_t* pv_photo_samples(const pv_photo* photo) { return photo->framer.samples().data(); }

int pv_raw_image_size(void) { return static_cast<int>(planeview::framed_samples); }

// An upper bound, not the exact length: the most that encode can give for size samples, plus 3
// bytes for begin and finish together.
size_t pv_stream_size(size_t size) { return 2 + planeview::stream::encoder::max_output(size) + 1; }

size_t pv_encode_stream(const uint8_t* samples, size_t size, uint8_t* out)
{
    // The length is computed here, not passed in, so out must really hold pv_stream_size(size)
    // bytes.
    const std::span<std::uint8_t> room(out, pv_stream_size(size));
    planeview::stream::encoder encoder{};
    // Each step writes behind the one before it, and at ends as the true length of the stream.
    std::size_t at = planeview::stream::encoder::begin(room);
    at += encoder.encode(std::span<const std::uint8_t>(samples, size), room.subspan(at));
    at += planeview::stream::encoder::finish(room.subspan(at));
    return at;
}

const char* pv_snapshot_stem(const char* name)
{
    // Static so that the characters outlive the return; the next call replaces them.
    static std::string stem;
    stem = planeview::snapshot_stem(name);
    return stem.c_str();
}

} // extern "C"
