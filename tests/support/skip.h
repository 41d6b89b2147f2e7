// A test that cannot run on this host (a tool missing, a server that cannot listen) skips with the
// reason; with PLANEVIEW_NO_SKIP=1, where every tool must be there, it fails with the reason instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testing_support {

// Whether PLANEVIEW_NO_SKIP=1 turns skips into failures.
inline bool skips_are_failures()
{
    const char* value = std::getenv("PLANEVIEW_NO_SKIP");
    return value != nullptr && std::string_view(value) == "1";
}

} // namespace testing_support

// GTEST_SKIP() << reason, or GTEST_FAIL() with the reason under PLANEVIEW_NO_SKIP=1; reason may be a
// chain of values for <<, as in PLANEVIEW_SKIP("needs " << size << " MiB"). Returns from the test.
// reason stays bare: in parentheses a chain would be one shift of its first value.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define PLANEVIEW_SKIP(reason)                                                  \
    do {                                                                        \
        if (::testing_support::skips_are_failures()) {                          \
            GTEST_FAIL() << "cannot run (PLANEVIEW_NO_SKIP=1): " << reason;     \
        }                                                                       \
        GTEST_SKIP() << reason;                                                 \
    } while (false)
// NOLINTEND(bugprone-macro-parentheses)
