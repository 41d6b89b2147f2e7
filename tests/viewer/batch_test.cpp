// The built program's batch options: --no-limit, --replace and --tall, with the snapshots they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

class batch : public program {
protected:
    // --display=none --save=out, the options, then the names.
    program_result view_with(const std::vector<std::string>& options, const std::vector<std::string>& names)
    {
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none", "--save=" + path("out")};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), names.begin(), names.end());
        return run(args);
    }
};

TEST_F(batch, no_limit_takes_every_name_and_every_match)
{
    fs::create_directory(path("pics"));
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        names.push_back(path("pics/" + worked::numbered("p", 100 + i, ".raw")));
        write_file(names.back(), worked::uniform_raw(i * 10));
        expected.push_back(worked::numbered("p", 100 + i, ".png"));
    }
    for (const auto& given : {names, std::vector<std::string>{path("pics/*.raw")}}) {
        fs::remove_all(path("out"));
        const program_result r = view_with({"--no-limit"}, given);
        EXPECT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_EQ("", r.err);
        EXPECT_EQ(expected, snapshots());
    }
    // Without it, as before: 19 files and the warning.
    fs::remove_all(path("out"));
    const program_result limited = view_with({}, names);
    EXPECT_EQ(too_many, limited.err);
    EXPECT_EQ(19u, snapshots().size());
}

TEST_F(batch, replace_writes_over_the_snapshot_of_an_earlier_run)
{
    write_file(path("a.raw"), worked::uniform_raw(255));
    fs::create_directory(path("out"));
    write_file(snapshot("a"), "earlier");
    for (int run_number = 0; run_number < 2; ++run_number) {
        const program_result r = view_with({"--replace"}, {path("a.raw")});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::vector<std::string>{"a.png"}, snapshots());
        worked::expect_worked_levels(255, at(snapshot_levels(snapshot("a"))));
    }
}

TEST_F(batch, tall_snapshots_hold_each_row_twice_and_flat_ones_say_the_pixel_shape)
{
    const std::string camera = std::string(SAMPLES_DIR) + "/camera.vis";
    const std::string colour = "--palette=z100";
    for (const std::vector<std::string>& palette_option : {std::vector<std::string>{}, {colour}}) {
        SCOPED_TRACE(palette_option.empty() ? "gray" : "z100");
        fs::remove_all(path("out"));
        std::vector<std::string> tall_options = palette_option;
        tall_options.emplace_back("--tall");
        ASSERT_EQ(0, view_with(palette_option, {camera}).status);
        ASSERT_EQ(0, view_with(tall_options, {camera}).status);
        const auto flat = testing_png::read_png(snapshot("camera"));
        const auto tall = testing_png::read_png(snapshot("camera-2"));
        EXPECT_TRUE(flat.has_phys);
        EXPECT_EQ(2u, flat.phys_x);
        EXPECT_EQ(1u, flat.phys_y);
        EXPECT_FALSE(tall.has_phys);
        ASSERT_EQ(640, tall.width);
        ASSERT_EQ(450, tall.height);
        ASSERT_EQ(flat.channels, tall.channels);
        const std::size_t row_bytes = std::size_t{640} * static_cast<std::size_t>(flat.channels);
        for (int y = 0; y < 450; ++y)
            ASSERT_TRUE(std::equal(tall.at(0, y), tall.at(0, y) + row_bytes, flat.at(0, y / 2))) << "row " << y;
    }
}

} // namespace
} // namespace planeview
