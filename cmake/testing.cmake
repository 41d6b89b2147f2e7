# CTest with a time limit for every test, so that a hang fails its test instead of stopping the run.
# A test that needs longer sets its own TIMEOUT property.
set(PLANEVIEW_TEST_TIMEOUT 120 CACHE STRING "Seconds a test may run unless it sets its own TIMEOUT")

enable_testing()
include(GoogleTest)

# ctest takes its default limit for tests without a TIMEOUT from the build tree's DartConfiguration.tcl
# (the file include(CTest) would write, with all its dashboard settings); ctest --timeout overrides it.
file(WRITE "${PROJECT_BINARY_DIR}/DartConfiguration.tcl"
     "# Written by cmake/testing.cmake: the default time limit of a test, in seconds.\n"
     "TimeOut: ${PLANEVIEW_TEST_TIMEOUT}\n")
