// The built planeview run as a user would, with --display=none and --save, in a temporary directory;
// shared by the program's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/snapshot/png_reader.h"
#include "tests/support/run_program.h"
#include "tests/viewer/worked_pictures.h"

namespace planeview {

using testing_support::program_result;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

inline constexpr std::string_view usage_text =
    "Usage: planeview file1 file2 .... \n\n"
    "\tdisplays a digitized image in infile\n\n"
    "\thit SP bar for next file, or CR to exit\n";
inline constexpr std::string_view open_failure = "cant open inputfile--exiting!!\n\n";
inline constexpr std::string_view short_row = "ERR found\n\n";
inline constexpr std::string_view too_many = "\n_exparg error : too many filenames\n";

// A run in a temporary directory: pictures are written there, snapshots go to its "out".
class program : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir / name; }
    std::string snapshot(const std::string& stem) const { return dir / ("out/" + stem + ".png"); }

    // --display=none --save=out, then the names; keys are standard input.
    program_result view(const std::vector<std::string>& names, const std::string& keys = "") const
    {
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none", "--save=" + path("out")};
        args.insert(args.end(), names.begin(), names.end());
        return run(args, keys);
    }

    program_result run(const std::vector<std::string>& args, const std::string& keys = "") const
    {
        write_file(path("keys"), keys);
        return testing_support::run_program(args, path("keys"));
    }

    std::vector<std::string> snapshots() const { return testing_support::sorted_names(path("out")); }

    temp_dir dir;
};

// The levels of a gray snapshot; a value outside the eight grays fails the test.
inline std::vector<int> snapshot_levels(const std::string& file)
{
    static constexpr int grays[] = {0, 36, 73, 109, 146, 182, 219, 255};
    const auto png = testing_png::read_png(file);
    EXPECT_EQ(worked::columns, png.width);
    EXPECT_EQ(worked::rows, png.height);
    EXPECT_EQ(1, png.channels);
    EXPECT_EQ(4, png.bit_depth);  // indices into a palette of the eight grays
    std::vector<int> levels;
    for (const std::uint8_t value : png.pixels) {
        const int* level = std::find(std::begin(grays), std::end(grays), value);
        EXPECT_NE(std::end(grays), level) << "gray " << int(value);
        levels.push_back(static_cast<int>(level - std::begin(grays)));
    }
    return levels;
}

inline worked::levels at(const std::vector<int>& levels)
{
    return [&levels](int x, int y) { return levels[static_cast<std::size_t>(y) * worked::columns + static_cast<std::size_t>(x)]; };
}

} // namespace planeview
