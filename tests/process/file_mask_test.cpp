// The umask read back as it was set, and left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "process/file_mask.h"

namespace planeview::process {
namespace {

TEST(file_creation_mask, is_the_umask_and_leaves_it_set)
{
    const mode_t before = umask(022);
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{0777}, mode_t{0137}}) {
        umask(mask);
        EXPECT_EQ(mask, file_creation_mask()) << mask;
        EXPECT_EQ(mask, umask(mask)) << mask;
    }
    umask(before);
}

} // namespace
} // namespace planeview::process
