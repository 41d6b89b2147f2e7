// A test that cannot run here, for skip_test.sh: it skips, or fails under PLANEVIEW_NO_SKIP=1, and
// never reaches the line after PLANEVIEW_SKIP.
#include <gtest/gtest.h>

#include "tests/support/skip.h"

TEST(skip_case, host_lacks_a_tool)
{
    const int needed = 3;
    PLANEVIEW_SKIP("no such tool, " << needed << " MiB needed");
    ADD_FAILURE() << "went on after PLANEVIEW_SKIP";
}
