// Stream files loaded through gdk-pixbuf as programs load images, with the build's module found through
// a loaders cache and the file's type through shared-mime-info: the picture equal to planeview's --tall
// snapshot whatever pieces the bytes come in, short streams, a query of the size alone (which must not
// read the file to its end), a size of 0 asked for, gdk-pixbuf-thumbnailer's thumbnails, and bad files
// refused with a GError.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/loaders/pixbuf_fixtures.h"
#include "tests/snapshot/png_reader.h"
#include "tests/support/skip.h"

namespace planeview {
namespace {

using namespace pixbuf_testing;
using testing_support::temp_dir;

class gdk_pixbuf_loader : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string problem = use_build_loader(dir_);
        if (!problem.empty())
            PLANEVIEW_SKIP(problem);
    }

    std::string file(const std::string& name, const std::string& bytes) const
    {
        testing_support::write_file(dir_ / name, bytes);
        return dir_ / name;
    }

    // The file's bytes written to a GdkPixbufLoader in pieces of piece bytes.
    rgb_pixels load_in_pieces(const std::string& bytes, std::size_t piece) const
    {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("vistrel", nullptr);
        EXPECT_NE(loader, nullptr);
        if (loader == nullptr)
            return {};
        GError* error = nullptr;
        for (std::size_t at = 0; at < bytes.size() && error == nullptr; at += piece) {
            const auto* data = reinterpret_cast<const guchar*>(bytes.data()) + at;
            gdk_pixbuf_loader_write(loader, data, std::min(piece, bytes.size() - at), &error);
        }
        if (error == nullptr)
            gdk_pixbuf_loader_close(loader, &error);
        EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
        rgb_pixels pixels;
        if (error == nullptr && gdk_pixbuf_loader_get_pixbuf(loader) != nullptr)
            pixels = pixels_of(gdk_pixbuf_loader_get_pixbuf(loader));
        g_clear_error(&error);
        g_object_unref(loader);
        return pixels;
    }

    temp_dir dir_;
};

TEST_F(gdk_pixbuf_loader, loads_a_stream_file_as_its_tall_snapshot)
{
    for (const char* name : {"camera.vis", "camera-runs.vis", "astronaut.vis"}) {
        const std::string bytes = sample(name);
        // Named so that only its content tells its type.
        const std::string unnamed = file(std::string(name) + ".data", bytes);
        const rgb_pixels expected = tall_snapshot(file(name, bytes), dir_);
        ASSERT_EQ(expected.size(), std::size_t{640} * 450 * 3);

        GError* error = nullptr;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(unnamed.c_str(), &error);
        ASSERT_NE(pixbuf, nullptr) << name << ": " << error->message;
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 640);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 450);
        EXPECT_TRUE(pixels_of(pixbuf) == expected) << name;
        g_object_unref(pixbuf);

        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
            EXPECT_TRUE(load_in_pieces(bytes, piece) == expected) << name << " in pieces of " << piece;
    }
}

TEST_F(gdk_pixbuf_loader, a_short_stream_shows_the_rows_it_has)
{
    const std::string whole = sample("camera-runs.vis");
    for (const std::size_t length : {whole.size() / 3, whole.size() / 2 + 17}) {
        const std::string cut = file("cut.vis", whole.substr(0, length));
        GError* error = nullptr;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(cut.c_str(), &error);
        ASSERT_NE(pixbuf, nullptr) << error->message;
        EXPECT_TRUE(pixels_of(pixbuf) == tall_snapshot(cut, dir_, 1)) << "the first " << length << " bytes";
        g_object_unref(pixbuf);
    }
}

TEST_F(gdk_pixbuf_loader, the_file_information_names_the_format_and_size)
{
    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(file("a.data", sample("camera.vis")).c_str(), &width, &height);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(gdk_pixbuf_format_get_name(format), "vistrel");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 450);
    gchar** types = gdk_pixbuf_format_get_mime_types(format);
    ASSERT_NE(types[0], nullptr);
    EXPECT_STREQ(types[0], "image/x-vistrel");
    g_strfreev(types);
}

// A file manager asks every file for its size: the answer must come from the first bytes, never from
// waiting for the end. The file here is a FIFO that gives a stream's first 8 KiB and stays open.
TEST_F(gdk_pixbuf_loader, the_size_is_told_without_reading_to_the_end)
{
    const std::string fifo = dir_ / "endless.vis";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto answer = std::async(std::launch::async, [&] {
        int width = 0;
        int height = 0;
        GdkPixbufFormat* format = gdk_pixbuf_get_file_info(fifo.c_str(), &width, &height);
        return std::vector<int>{format != nullptr, width, height};
    });
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string head = sample("camera.vis").substr(0, 8192);
    ASSERT_EQ(write(writer, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    close(writer);  // lets a reader that waits for the end finish
    ASSERT_TRUE(answered) << "gdk_pixbuf_get_file_info waited for the end of the file";
    EXPECT_EQ(answer.get(), (std::vector<int>{1, 640, 450}));
}

// A size of 0 x 0 asked for before any byte: the load ends without a picture and without an error,
// whatever follows.
TEST_F(gdk_pixbuf_loader, a_size_of_zero_ends_the_load_quietly)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("vistrel", nullptr);
    ASSERT_NE(loader, nullptr);
    int prepared = 0;
    g_signal_connect(loader, "area-prepared", G_CALLBACK(+[](GdkPixbufLoader*, gpointer count) {
                         ++*static_cast<int*>(count);
                     }),
                     &prepared);
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    const std::string bytes = sample("camera.vis");
    GError* error = nullptr;
    EXPECT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error));
    EXPECT_TRUE(gdk_pixbuf_loader_close(loader, &error)) << (error != nullptr ? error->message : "");
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(gdk_pixbuf_loader_get_pixbuf(loader), nullptr);
    g_clear_error(&error);
    g_object_unref(loader);
}

// gdk-pixbuf's thumbnailer, as a thumbnail service runs it (-s SIZE URI OUTPUT): at 640 the picture
// itself, smaller the picture scaled to the thumbnail's size.
TEST_F(gdk_pixbuf_loader, gdk_pixbuf_thumbnailer_draws_the_snapshot)
{
    char* found = g_find_program_in_path("gdk-pixbuf-thumbnailer");
    if (found == nullptr)
        PLANEVIEW_SKIP("gdk-pixbuf-thumbnailer is not installed (package libgdk-pixbuf2.0-bin)");
    const std::string thumbnailer = found;
    g_free(found);
    const std::string input = file("camera-copy", sample("camera-runs.vis"));
    const rgb_pixels expected = tall_snapshot(file("camera-runs.vis", sample("camera-runs.vis")), dir_);
    const struct {
        const char* size;
        int width;
        int height;
    } sizes[] = {{"640", 640, 450}, {"128", 128, 90}};
    for (const auto& size : sizes) {
        const std::string out = dir_ / "thumbnail.png";
        const auto r = testing_support::run_program({thumbnailer, "-s", size.size, "file://" + input, out});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto png = testing_png::read_png(out);
        EXPECT_EQ(png.width, size.width) << size.size;
        EXPECT_EQ(png.height, size.height) << size.size;
        if (size.width == 640) {
            ASSERT_EQ(png.channels, 3);
            EXPECT_TRUE(png.pixels == expected);
        }
    }
}

TEST_F(gdk_pixbuf_loader, bad_files_give_an_error)
{
    const std::string camera = sample("camera.vis");
    const auto first_byte = [](std::string bytes, char first) {
        bytes[0] = first;
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* message;  // part of the error's message; null for gdk-pixbuf's own
    } cases[] = {
        {"an empty file", "", nullptr},
        {"the start marker alone", "@", "does not begin with"},
        {"a batch file", "@echo off\r\n", "does not begin with"},
        {"a row marker first", first_byte(camera, 'A'), "does not begin with"},
        {"control bytes after the start", first_byte(std::string(50000, 'C'), '@'), "does not begin with"},
        {"markers and no sample", "@AAAAB", "without a whole row"},
        {"half a row", camera.substr(0, 150), "without a whole row"},
    };
    for (const auto& c : cases) {
        const std::string path = file("bad.vis", c.bytes);
        GError* error = nullptr;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
        EXPECT_EQ(pixbuf, nullptr) << c.what;
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->domain, GDK_PIXBUF_ERROR) << c.what;
        EXPECT_EQ(error->code, GDK_PIXBUF_ERROR_CORRUPT_IMAGE) << c.what << ": " << error->message;
        if (c.message != nullptr) {
            EXPECT_NE(std::string(error->message).find(c.message), std::string::npos) << c.what << ": " << error->message;
        }
        g_clear_error(&error);
        if (pixbuf != nullptr)
            g_object_unref(pixbuf);
    }
}

} // namespace
} // namespace planeview
