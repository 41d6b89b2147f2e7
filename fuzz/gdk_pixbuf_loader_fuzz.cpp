// The gdk-pixbuf loader module through its table of functions, as gdk-pixbuf drives it, on any bytes in
// pieces that the input chooses, against the program's own path for the same bytes (the stream read by
// make_row_source, drawn by render_picture, read back with read_frame):
// - bytes that do not begin as a stream file, or that hold no whole row, fail with a corrupt-image
//   GError (or with none asked for) and never show a picture;
// - any other bytes give one prepared 640 x 450 RGB pixbuf whose every pixel is the program's level of
//   its screen row (each row twice) in the gray palette;
// - a size function that answers 0 ends the load without an error and without a picture;
// - a load stopped before any byte is an error.
// Memory and time stay bounded: libFuzzer's limits hold every run (scripts/fuzz.sh).
// Input: four bytes of seed for the pieces (fuzz/block_split.h), a byte of choices (bit 0: no GError
// pointer; bit 1: the size function answers 0; bit 2: stop before any byte), then the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "fuzz/block_split.h"
#include "fuzz/require.h"
#include "loaders/stream_image.h"
#include "machine/frame.h"
#include "machine/pixels.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/row_source_factory.h"

extern "C" void fill_vtable(GdkPixbufModule* module);

namespace {

using fuzzing::require;

struct seen {
    bool size_zero = false;
    int sizes = 0;
    int prepared = 0;
    GdkPixbuf* pixbuf = nullptr;

    // gdk-pixbuf's GdkPixbufModuleSizeFunc, which may change either size.
    // cppcheck-suppress constParameter
    static void size(gint* width, gint* height, gpointer self)  // NOLINT(readability-non-const-parameter)
    {
        auto* s = static_cast<seen*>(self);
        ++s->sizes;
        require(*width == 640 && *height == 450, "the size told is 640 x 450");
        if (s->size_zero)
            *width = 0;
    }
    static void prepared_func(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer self)
    {
        auto* s = static_cast<seen*>(self);
        ++s->prepared;
        s->pixbuf = static_cast<GdkPixbuf*>(g_object_ref(pixbuf));
    }
    // cppcheck-suppress constParameter ; gdk-pixbuf's GdkPixbufModuleUpdatedFunc
    static void updated_func(GdkPixbuf* pixbuf, int x, int y, int width, int height, gpointer self)
    {
        require(pixbuf == static_cast<seen*>(self)->pixbuf, "the pixbuf updated is the one prepared");
        require(x >= 0 && y >= 0 && x + width <= 640 && y + height <= 450, "the area updated is in the picture");
    }
};

// The program's picture of the bytes read as a stream: its rows drawn, and the screen as gray8 rows.
int program_picture(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& gray)
{
    planeview::memory_input input(file);
    std::string problem;
    const auto source = planeview::make_row_source(planeview::input_kind::stream, input, problem);
    if (source == nullptr)
        return 0;
    auto screen = std::make_unique<planeview::emulated_screen>();
    const int rows = planeview::render_picture(*source, *screen);
    const planeview::frame picture = planeview::read_frame(screen->memory);
    gray.resize(std::size_t{planeview::frame::width} * planeview::frame::height);
    planeview::levels_to_pixels(picture.levels, planeview::palette::gray, planeview::pixel_format::gray8, gray.data());
    return rows;
}

void check_picture(GdkPixbuf* pixbuf, const std::vector<std::uint8_t>& gray)
{
    require(gdk_pixbuf_get_width(pixbuf) == 640 && gdk_pixbuf_get_height(pixbuf) == 450, "640 x 450");
    require(gdk_pixbuf_get_n_channels(pixbuf) == 3 && !gdk_pixbuf_get_has_alpha(pixbuf), "RGB without alpha");
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const std::uint8_t* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (std::size_t y = 0; y < 450; ++y) {
        const std::uint8_t* expected = gray.data() + (y / 2) * 640;
        const std::uint8_t* row = pixels + y * stride;
        for (std::size_t x = 0; x < 640; ++x)
            require(row[3 * x] == expected[x] && row[3 * x + 1] == expected[x] && row[3 * x + 2] == expected[x],
                    "every pixel is the program's gray");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GdkPixbufModule module = [] {
        GdkPixbufModule m{};
        fill_vtable(&m);
        return m;
    }();
    std::span<const std::uint8_t> input(data, size);
    fuzzing::block_split pieces(input);
    if (input.empty())
        return 0;
    const std::uint8_t choices = input.front();
    const auto file = input.subspan(1);
    const bool no_error_pointer = (choices & 1) != 0;
    seen s;
    s.size_zero = (choices & 2) != 0;
    const bool stop_at_once = (choices & 4) != 0;

    GError* error = nullptr;
    GError** where = no_error_pointer ? nullptr : &error;
    gpointer context = module.begin_load(seen::size, seen::prepared_func, seen::updated_func, &s, where);
    require(context != nullptr, "a load begins");
    bool fed = true;
    for (auto rest = stop_at_once ? file.first(0) : file; !rest.empty() && fed;) {
        const std::size_t n = std::min(pieces.size(), rest.size());
        fed = module.load_increment(context, rest.data(), static_cast<guint>(n), where) != FALSE;
        rest = rest.subspan(n);
    }
    require(fed || error != nullptr || no_error_pointer, "a failed increment sets its error");
    const bool done = fed && module.stop_load(context, where) != FALSE;
    if (!fed)
        module.stop_load(context, nullptr);  // as gdk-pixbuf ends a load after a failed increment

    const auto head = file.first(std::min(file.size(), planeview::stream_signature_size));
    const bool signature = !stop_at_once && planeview::starts_like_stream(head);
    std::vector<std::uint8_t> gray;
    if (!signature) {
        require(!done, "bytes that are no stream file fail");
        require(s.sizes == 0 && s.prepared == 0, "no size or picture without the signature");
    } else if (s.size_zero) {
        require(done && error == nullptr, "a size of 0 ends the load without error");
        require(s.sizes == 1 && s.prepared == 0, "a size of 0 gives no picture");
    } else if (program_picture(file, gray) == 0) {
        require(!done, "a stream without a whole row fails");
    } else {
        require(done && error == nullptr, "a stream with a whole row loads");
        require(s.sizes == 1 && s.prepared == 1 && s.pixbuf != nullptr, "one size and one picture");
        check_picture(s.pixbuf, gray);
    }
    if (!done && !no_error_pointer) {
        require(error != nullptr && error->domain == GDK_PIXBUF_ERROR &&
                    error->code == GDK_PIXBUF_ERROR_CORRUPT_IMAGE && error->message != nullptr,
                "a refused file gives a corrupt-image error");
    }
    g_clear_error(&error);
    if (s.pixbuf != nullptr)
        g_object_unref(s.pixbuf);
    return 0;
}
