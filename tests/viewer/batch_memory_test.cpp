// A batch under a memory limit: the jobs' photos held whole share one budget, and a picture that runs
// out of memory beside the others is read again alone, so that four jobs save what one job saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/snapshot/png_writer.h"
#include "tests/support/skip.h"
#include "tests/viewer/program_fixture.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

// A gradient with a pattern over it, as a photo's rows: it compresses, yet every row differs.
void fill_photo_row(std::uint32_t y, std::span<std::uint8_t> row)
{
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint8_t>((i / 3 * 256 / (row.size() / 3)) ^ (y & 0x3f) ^ (i % 3 * 40));
}

// The most memory resident at once in a run of args, in KiB; -1 when it did not end with status 0.
long peak_resident_kib(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

class batch_memory : public program {
protected:
    // planeview --batch --save=out with the options and names, its address space limited to kib
    // (ulimit -v).
    program_result limited_run(long kib, const std::vector<std::string>& arguments)
    {
        fs::remove_all(path("out"));
        std::string script = "ulimit -v " + std::to_string(kib) + " && exec '" +
                             std::string(PLANEVIEW_PATH) + "' --batch '--save=" + path("out") + "'";
        for (const std::string& argument : arguments)
            script += " '" + argument + "'";
        return run({"/bin/sh", "-c", script});
    }

    bool saves_every_picture(long kib, const std::vector<std::string>& arguments, std::size_t pictures)
    {
        const program_result r = limited_run(kib, arguments);
        return r.status == 0 && snapshots().size() == pictures;
    }
};

TEST_F(batch_memory, four_jobs_under_a_memory_limit_save_what_one_job_saves)
{
#ifdef PLANEVIEW_SANITIZED
    PLANEVIEW_SKIP("AddressSanitizer reserves more address space than any memory limit here leaves");
#endif
    // Interlaced photos, each held whole while it is read: 6400 x 6400 RGB, 117 MiB, two within the
    // budget of 256 MiB.
    constexpr std::uint32_t side = 6400;
    const std::string photo =
        testing_png::write_png(side, side, {.colour_type = 2, .bit_depth = 8, .interlaced = true}, fill_photo_row);
    std::vector<std::string> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(path(worked::numbered("photo", i, ".png")));
        write_file(photos.back(), photo);
    }
    // The least limit (to 8 MiB) under which four jobs read one photo beside three small pictures, and
    // 48 MiB more for what varies from run to run: room for four jobs and one photo held whole, not
    // for two photos.
    std::vector<std::string> probe{"--jobs=4", photos[0]};
    for (int i = 0; i < 3; ++i) {
        probe.push_back(path(worked::numbered("small", i, ".raw")));
        write_file(probe.back(), worked::uniform_raw(2 * i + 1));
    }
    long low = 0;
    long high = 2L << 20;  // 2 GiB in KiB
    if (!saves_every_picture(high, probe, 4))
        PLANEVIEW_SKIP("the photo is not read even with 2 GiB of address space: " << limited_run(high, probe).err);
    while (high - low > 8192) {
        const long middle = (low + high) / 2;
        (saves_every_picture(middle, probe, 4) ? high : low) = middle;
    }
    const long limit = high + 48 * 1024;
    std::cout << "limit: " << limit << " KiB\n";

    std::vector<std::string> arguments{"--jobs=1"};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    const program_result one = limited_run(limit, arguments);
    EXPECT_EQ(0, one.status) << one.err;
    std::vector<std::string> saved;
    for (const std::string& name : snapshots())
        saved.push_back(name + ": " + read_file(path("out/" + name)));
    EXPECT_EQ(photos.size(), saved.size());

    arguments[0] = "--jobs=4";
    const program_result four = limited_run(limit, arguments);
    EXPECT_EQ(0, four.status) << four.err;
    EXPECT_EQ(one.err, four.err);
    std::vector<std::string> saved_by_four;
    for (const std::string& name : snapshots())
        saved_by_four.push_back(name + ": " + read_file(path("out/" + name)));
    EXPECT_TRUE(saved == saved_by_four) << four.err;
}

TEST_F(batch_memory, four_jobs_over_large_photos_stay_within_a_few_rows_each)
{
#ifdef PLANEVIEW_SANITIZED
    PLANEVIEW_SKIP("AddressSanitizer's shadow and quarantine are no measure of the program's memory");
#endif
    // 6000 x 6000 RGB, 103 MiB of pixels each, read a row at a time.
    const std::string photo = testing_png::write_png(6000, 6000, {.colour_type = 2, .bit_depth = 8}, fill_photo_row);
    std::vector<std::string> args{PLANEVIEW_PATH, "--batch", "--jobs=4", "--save=" + path("out")};
    for (int i = 0; i < 4; ++i) {
        args.push_back(path(worked::numbered("photo", i, ".png")));
        write_file(args.back(), photo);
    }
    const long kib = peak_resident_kib(args);
    ASSERT_GT(kib, 0) << "the batch failed";
    EXPECT_EQ(4U, snapshots().size());
    EXPECT_LT(kib, 64 * 1024) << "KiB resident at most";
    std::cout << "4 jobs over 4 photos of 6000 x 6000: " << kib << " KiB resident at most\n";
}

} // namespace
} // namespace planeview
