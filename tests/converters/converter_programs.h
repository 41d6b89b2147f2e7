// The built converters and the file helpers that every converter test uses.
#pragma once

#include "tests/support/run_program.h"

namespace converter_tests {

using testing_support::read_file;
using testing_support::run_program;
using testing_support::temp_dir;
using testing_support::write_file;

inline const char* const strip_program = STRIP_PATH;
inline const char* const rawtovis_program = RAWTOVIS_PATH;
inline const char* const samples = SAMPLES_DIR;

} // namespace converter_tests
