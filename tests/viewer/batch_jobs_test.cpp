// The default number of a batch's jobs: one for each processor the affinity mask allows, as under
// taskset, seen in the threads the run starts against the same run with --jobs given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/processor_mask.h"
#include "tests/support/run_program.h"
#include "tests/support/skip.h"

namespace planeview {
namespace {

using testing_support::temp_dir;

std::string picture_name(int i) { return std::string("p").append(std::to_string(i)).append(".vis"); }

class batch_jobs : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            std::filesystem::copy_file(SAMPLES_DIR "/camera.vis", dir / picture_name(i));
    }

    // The threads that planeview --batch --save=out OPTION... over the four files starts.
    int threads_of(const std::vector<std::string>& options)
    {
        const std::string count = dir / "threads";
        std::filesystem::remove(count);
        std::vector<std::string> args{"/usr/bin/env", std::string("LD_PRELOAD=") + THREAD_COUNT_SHIM,
                                      "ASAN_OPTIONS=verify_asan_link_order=0", "PLANEVIEW_THREADS_FILE=" + count,
                                      PLANEVIEW_PATH, "--batch", "--save=" + dir / "out"};
        args.insert(args.end(), options.begin(), options.end());
        for (int i = 0; i < 4; ++i)
            args.push_back(dir / picture_name(i));
        const auto r = testing_support::run_program(args);
        EXPECT_EQ(0, r.status) << r.err;
        return testing_support::threads_started(count);
    }

    temp_dir dir;
};

TEST_F(batch_jobs, by_default_follow_the_processors_the_mask_allows)
{
    if (testing_support::allowed_processors() < 2)
        PLANEVIEW_SKIP("the tests may run on one processor only here: no narrower mask to try");
    for (const std::size_t processors : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(std::to_string(processors) + " processors");
        const testing_support::narrowed_processors mask(processors);
        ASSERT_TRUE(mask.ok());
        const int given = threads_of({"--jobs=" + std::to_string(processors)});
        EXPECT_EQ(given, threads_of({}));
        // More jobs than processors start more threads: the count above is the jobs'.
        EXPECT_LT(given, threads_of({"--jobs=3"}));
    }
}

} // namespace
} // namespace planeview
