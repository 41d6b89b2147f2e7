/*
 * Gives loader tests two pixel vectors that can be compared with ==: one from running planeview
 * and reading back its PNG, one from a GdkPixbuf in memory. Both are packed RGB, top row first,
 * with no padding. Environment changes made here last for the whole process, and GLib keeps the
 * data directories it first reads, so that setup belongs before any pixbuf is loaded.
 */
#include "tests/loaders/pixbuf_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/snapshot/png_reader.h"

namespace planeview::pixbuf_testing {

namespace fs = std::filesystem;

std::string sample(const std::string& name)
{
    return testing_support::read_file(std::string(SAMPLES_DIR "/") + name);
}

rgb_pixels tall_snapshot(const std::string& file, const testing_support::temp_dir& dir, int status)
{
    const std::string out = dir / "snapshots";
    // Leftovers from an earlier call with the same dir would break the count of exactly one saved
    // file.
    fs::remove_all(out);
    const auto r = testing_support::run_program({PLANEVIEW_PATH, "--display=none", "--tall", "--save=" + out, file});
    EXPECT_EQ(r.status, status) << r.err;
    const auto saved = testing_support::sorted_names(out);
    EXPECT_EQ(saved.size(), 1u) << file;
    // EXPECT only records a failure, so this return keeps saved[0] from being read when nothing
    // was saved.
    if (r.status != status || saved.size() != 1)
        return {};
    const auto png = testing_png::read_png(out + "/" + saved[0]);
    rgb_pixels pixels;
    pixels.reserve(static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height) * 3);
    // A gray PNG has one channel, which is repeated: gray 90 becomes 90, 90, 90.
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(png.at(x, y)[png.channels == 1 ? 0 : c]);
    return pixels;
}

rgb_pixels pixels_of(GdkPixbuf* pixbuf)
{
    EXPECT_EQ(gdk_pixbuf_get_colorspace(pixbuf), GDK_COLORSPACE_RGB);
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 3);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(pixbuf));
    EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(pixbuf), 8);
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const std::uint8_t* data = gdk_pixbuf_read_pixels(pixbuf);
    rgb_pixels pixels;
    for (int y = 0; y < height; ++y) {
        // The stride may exceed 3 * width, so rows are found by stride but copied without their
        // padding.
        const std::uint8_t* row = data + stride * static_cast<std::size_t>(y);
        pixels.insert(pixels.end(), row, row + 3 * width);
    }
    return pixels;
}

std::string use_build_loader(const testing_support::temp_dir& dir)
{
    const std::string packages = dir / "share/mime/packages";
    fs::create_directories(packages);
    fs::copy_file(DESKTOP_DIR "/planeview.xml", packages + "/planeview.xml");
    char* tool = g_find_program_in_path("update-mime-database");
    if (tool == nullptr)
        return "update-mime-database is not installed (package shared-mime-info)";
    const std::string tool_path = tool;
    g_free(tool);
    const auto r = testing_support::run_program({tool_path, dir / "share/mime"});
    if (r.status != 0)
        return "update-mime-database (package shared-mime-info) cannot build a media type database: " + r.err;
    // Setting the variable replaces the default search path, so an unset or empty value is spelled
    // out as the usual directories. Failures above return before the environment is touched.
    const char* system = std::getenv("XDG_DATA_DIRS");
    const std::string data_dirs = (dir / "share") + ":" + (system != nullptr && *system != '\0' ? system : "/usr/local/share:/usr/share");
    setenv("XDG_DATA_DIRS", data_dirs.c_str(), 1);
    setenv("GDK_PIXBUF_MODULE_FILE", PIXBUF_LOADERS_CACHE, 1);
    return {};
}

} // namespace planeview::pixbuf_testing
