// The built gdk-pixbuf module through its table of functions, as gdk-pixbuf calls it and as hosts have
// called other formats' loaders when they crashed: no error pointer, a load stopped before any byte,
// one byte at a time, a size function that asks for 0, and the signature in the loaders cache that
// gdk-pixbuf-query-loaders wrote, against the media type's rule for every two first bytes.
#include <gtest/gtest.h>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND
#include <gmodule.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loaders/stream_image.h"
#include "tests/loaders/pixbuf_fixtures.h"

namespace planeview {
namespace {

using namespace pixbuf_testing;

// What the callbacks saw.
struct seen {
    // One seen serves one load. The module hands its address back as self in each callback, so the
    // counts tell which callbacks ran and how often.
    int sizes = 0;
    int prepared = 0;
    int updated = 0;
    int asked_width = -1;  // what the size function answers with; -1: the size told
    int told_width = 0;
    int told_height = 0;
    // A reference of its own, taken in prepared_func and dropped in the destructor, so a test can
    // compare the picture after stop_load has ended the load.
    GdkPixbuf* pixbuf = nullptr;

    // gdk-pixbuf's GdkPixbufModuleSizeFunc, which may change either size.
    // cppcheck-suppress constParameter
    static void size(gint* width, gint* height, gpointer self)  // NOLINT(readability-non-const-parameter)
    {
        auto* s = static_cast<seen*>(self);
        ++s->sizes;
        s->told_width = *width;
        s->told_height = *height;
        // The height stays as told: with asked_width 0 and a picture of 640 x 450, the module is
        // asked for 0 x 450.
        if (s->asked_width >= 0)
            *width = s->asked_width;
    }
    static void prepared_func(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer self)
    {
        auto* s = static_cast<seen*>(self);
        ++s->prepared;
        s->pixbuf = static_cast<GdkPixbuf*>(g_object_ref(pixbuf));
    }
    static void updated_func(GdkPixbuf*, int, int, int, int, gpointer self) { ++static_cast<seen*>(self)->updated; }
    ~seen()
    {
        if (pixbuf != nullptr)
            g_object_unref(pixbuf);
    }
};

class gdk_pixbuf_module : public testing::Test {
protected:
    // Runs once for the whole suite. The library is never closed, because module_ keeps pointers
    // to functions inside it.
    static void SetUpTestSuite()
    {
        library_ = g_module_open(PIXBUF_MODULE, G_MODULE_BIND_LOCAL);
        ASSERT_NE(library_, nullptr) << g_module_error();
        void (*fill_vtable)(GdkPixbufModule*) = nullptr;
        // gdk-pixbuf finds a module's entry point by this same name. The cast lets g_module_symbol
        // store the address straight into the function pointer.
        ASSERT_TRUE(g_module_symbol(library_, "fill_vtable", reinterpret_cast<gpointer*>(&fill_vtable)));
        fill_vtable(&module_);
    }

    // Loads bytes in pieces of piece bytes; true when every call succeeded. error may be null.
    static bool load(seen& s, const std::string& bytes, std::size_t piece, GError** error)
    {
        gpointer context = module_.begin_load(seen::size, seen::prepared_func, seen::updated_func, &s, error);
        // No context means the load never began, so there is nothing to stop.
        if (context == nullptr)
            return false;
        bool fed = true;
        // The last piece takes what remains: 100000 bytes in pieces of 4096 make 24 full pieces
        // and one of 1696. Empty bytes go straight to stop_load. A piece of 0 would never advance.
        for (std::size_t at = 0; at < bytes.size() && fed; at += piece) {
            const auto* data = reinterpret_cast<const guchar*>(bytes.data()) + at;
            fed = module_.load_increment(context, data, static_cast<guint>(std::min(piece, bytes.size() - at)), error);
        }
        // gdk-pixbuf stops a load after a failed increment too.
        const bool stopped = module_.stop_load(context, fed ? error : nullptr);
        // stop_load has run even after a failed increment, since it is what releases the context.
        // It got no error pointer then, as a GError must not be set over one already set, so the
        // caller sees the increment's error.
        return fed && stopped;
    }

    static inline GModule* library_ = nullptr;
    static inline GdkPixbufModule module_{};
    testing_support::temp_dir dir_;
};

TEST_F(gdk_pixbuf_module, one_byte_at_a_time_gives_the_snapshot_once_prepared)
{
    const std::string bytes = sample("astronaut.vis");
    testing_support::write_file(dir_ / "astronaut.vis", bytes);
    seen s;
    GError* error = nullptr;
    // The message is evaluated only when the assertion fails, so the null error of a good load is
    // not dereferenced.
    ASSERT_TRUE(load(s, bytes, 1, &error)) << error->message;
    EXPECT_EQ(s.sizes, 1);
    EXPECT_EQ(s.told_width, 640);
    EXPECT_EQ(s.told_height, 450);
    ASSERT_EQ(s.prepared, 1);
    // A lower bound, because how the module groups rows into updates is left open.
    EXPECT_GE(s.updated, 1);
    EXPECT_TRUE(pixels_of(s.pixbuf) == tall_snapshot(dir_ / "astronaut.vis", dir_));
}

TEST_F(gdk_pixbuf_module, a_size_of_zero_stops_the_load_without_error)
{
    // One byte at a time, increments still arrive after the size function has answered 0, and load
    // returns true only if each of them succeeds too.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{100000}}) {
        seen s;
        s.asked_width = 0;
        GError* error = nullptr;
        EXPECT_TRUE(load(s, sample("camera.vis"), piece, &error)) << error->message;
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(s.sizes, 1);
        EXPECT_EQ(s.prepared, 0);
        EXPECT_EQ(s.updated, 0);
    }
}

TEST_F(gdk_pixbuf_module, a_load_stopped_before_any_byte_is_an_error)
{
    seen s;
    GError* error = nullptr;
    // Called directly, not through load, which always passes the callbacks that the second half
    // leaves out.
    gpointer context = module_.begin_load(seen::size, seen::prepared_func, seen::updated_func, &s, &error);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(module_.stop_load(context, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, GDK_PIXBUF_ERROR_CORRUPT_IMAGE);
    g_clear_error(&error);
    // And without an error pointer, with no callbacks at all.
    context = module_.begin_load(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(module_.stop_load(context, nullptr));
    EXPECT_EQ(s.sizes + s.prepared + s.updated, 0);
}

TEST_F(gdk_pixbuf_module, bad_files_fail_with_or_without_an_error_pointer)
{
    const std::string camera = sample("camera.vis");
    // A whole good stream behind one wrong byte: the first byte alone must be enough to refuse it.
    std::string marker_first(1, 'B');
    marker_first += camera;
    std::string markers_only(100000, 'A');
    markers_only[0] = '@';
    const std::string cases[] = {"@", "\x89PNG\r\n\x1a\n", "@C", marker_first, "@AB", camera.substr(0, 200),
                                 markers_only};
    for (const std::string& bytes : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
            seen quiet;
            // The error may come from an increment or from stop_load; load returns false for both,
            // so the cases need not say which.
            EXPECT_FALSE(load(quiet, bytes, piece, nullptr)) << testing::PrintToString(bytes.substr(0, 8));
            seen told;
            GError* error = nullptr;
            EXPECT_FALSE(load(told, bytes, piece, &error));
            ASSERT_NE(error, nullptr) << testing::PrintToString(bytes.substr(0, 8));
            EXPECT_EQ(error->domain, GDK_PIXBUF_ERROR);
            EXPECT_EQ(error->code, GDK_PIXBUF_ERROR_CORRUPT_IMAGE);
            g_clear_error(&error);
        }
    }
}

// A loaders cache line's pattern: prefix and mask as gdk-pixbuf's rules read them.
struct pattern {
    std::string prefix;
    std::string mask;

    bool matches(std::uint8_t first, std::uint8_t second) const
    {
        const std::uint8_t head[] = {first, second};
        // Two bytes cannot settle a longer prefix, so it counts as no match. A prefix of one byte
        // leaves the second byte free.
        if (prefix.size() > 2)
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            // A mask shorter than its prefix asks for equality in the places it lacks.
            const char m = i < mask.size() ? mask[i] : ' ';
            const auto p = static_cast<std::uint8_t>(prefix[i]);
            // Space wants the same byte, '!' a different one, 'z' zero, 'n' not zero, 'x' takes
            // whatever comes, and other mask characters fail. Prefix "@A" with mask " !" matches
            // '@', 'B' but not '@', 'A'.
            const bool ok = m == ' ' ? head[i] == p : m == '!' ? head[i] != p : m == 'z' ? head[i] == 0
                          : m == 'n' ? head[i] != 0 : m == 'x';
            if (!ok)
                return false;
        }
        return true;
    }
};

TEST_F(gdk_pixbuf_module, the_cache_signature_is_the_media_types)
{
    std::ifstream cache(PIXBUF_LOADERS_CACHE);
    ASSERT_TRUE(cache) << PIXBUF_LOADERS_CACHE;
    std::vector<pattern> patterns;
    for (std::string line; std::getline(cache, line);) {
        // "PREFIX" "MASK" RELEVANCE, in C escapes.
        gint argc = 0;
        gchar** argv = nullptr;
        // argv is allocated only when parsing succeeds, so the lines skipped here leave nothing to
        // free.
        if (line.empty() || line[0] != '"' || !g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr))
            continue;
        // Three fields with a number last mark a signature line; the quoted lines for the module's
        // path, name, media types and extensions do not have that form.
        if (argc == 3 && g_ascii_isdigit(argv[2][0])) {
            // Shell parsing removes the quotes but keeps escapes such as \211, which g_strcompress
            // turns into single bytes.
            gchar* prefix = g_strcompress(argv[0]);
            gchar* mask = g_strcompress(argv[1]);
            patterns.push_back({prefix, mask});
            g_free(prefix);
            g_free(mask);
        }
        g_strfreev(argv);
    }
    // Not fatal, so a wrong count still lets the sweep below name a pair of bytes that differs.
    EXPECT_EQ(patterns.size(), 67u);
    // The counters are int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const auto a = static_cast<std::uint8_t>(first);
            const auto b = static_cast<std::uint8_t>(second);
            bool matched = false;
            for (const pattern& p : patterns)
                matched = matched || p.matches(a, b);
            const std::uint8_t head[] = {a, b};
            // Compares both ways over 65536 pairs: a pattern that accepts too much fails like one
            // that is absent. ASSERT stops at the first difference instead of printing thousands.
            ASSERT_EQ(matched, starts_like_stream(head)) << first << ", " << second;
        }
    }
}

} // namespace
} // namespace planeview
