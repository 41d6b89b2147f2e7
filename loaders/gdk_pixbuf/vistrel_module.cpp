// The gdk-pixbuf loader module of stream files (image/x-vistrel, *.vis): its format description with
// the signature, and the incremental load's entry points, which hand the bytes to pixbuf_load. The
// module runs inside other programs on files from anywhere: no exception leaves it, and a file that
// cannot be shown gives a GError.
#include <gmodule.h>

#include <array>
#include <cstdint>
#include <new>
#include <span>

#include "loaders/gdk_pixbuf/pixbuf_load.h"
#include "stream/stream_format.h"

namespace {

using planeview::pixbuf_load;

// The signature as gdk-pixbuf's patterns give it: '@', then a sample (0x00-0x3F) or one of the markers
// '@', 'A', 'B'. A mask cannot express a range of bytes, so each second byte has a pattern of its own;
// the sample 0x00 through the mask character 'z' (a prefix stops at a NUL).
constexpr std::size_t signature_count = 64 + 3;
constexpr int relevance = 80;

struct signature_table {
    std::array<std::array<char, 3>, signature_count> prefixes{};
    std::array<char, 3> zero_mask{' ', 'z', '\0'};
    std::array<GdkPixbufModulePattern, signature_count + 1> patterns{};

    signature_table() noexcept
    {
        std::size_t n = 0;
        auto add = [&](std::uint8_t second, char* mask) {
            prefixes[n] = {static_cast<char>(planeview::stream::start_marker),
                           static_cast<char>(second == 0 ? 'x' : second), '\0'};
            patterns[n] = {prefixes[n].data(), mask, relevance};
            ++n;
        };
        add(0, zero_mask.data());
        for (int sample = 1; sample < 64; ++sample)
            add(static_cast<std::uint8_t>(sample), nullptr);
        for (const std::uint8_t marker : {planeview::stream::start_marker, planeview::stream::row_marker,
                                          planeview::stream::end_marker})
            add(marker, nullptr);
        patterns[n] = {nullptr, nullptr, 0};
    }
};

signature_table signatures;

std::array<char*, 2> mime_types{const_cast<char*>("image/x-vistrel"), nullptr};
std::array<char*, 2> extensions{const_cast<char*>("vis"), nullptr};

void set_memory_error(GError** error)
{
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "Not enough memory to load a stream file");
}

gpointer begin_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                    GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data, GError** error)
{
    auto* load = new (std::nothrow) pixbuf_load(size_func, prepared_func, updated_func, user_data);
    if (load == nullptr)
        set_memory_error(error);
    return load;
}

gboolean load_increment(gpointer context, const guchar* bytes, guint size, GError** error)
{
    if (context == nullptr)
        return FALSE;
    try {
        return static_cast<pixbuf_load*>(context)->add(std::span<const std::uint8_t>(bytes, size), error);
    } catch (const std::bad_alloc&) {
        set_memory_error(error);
        return FALSE;
    }
}

gboolean stop_load(gpointer context, GError** error)
{
    auto* load = static_cast<pixbuf_load*>(context);
    if (load == nullptr)
        return FALSE;
    gboolean done = FALSE;
    try {
        done = load->finish(error);
    } catch (const std::bad_alloc&) {
        set_memory_error(error);
    }
    delete load;
    return done;
}

} // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module)
{
    module->begin_load = begin_load;
    module->stop_load = stop_load;
    module->load_increment = load_increment;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info)
{
    info->name = const_cast<char*>("vistrel");
    info->signature = signatures.patterns.data();
    info->description = const_cast<char*>("Vistrel stream picture");
    info->mime_types = mime_types.data();
    info->extensions = extensions.data();
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<char*>("MIT");
}

}
