// What the fault tests share: the built programs, the samples, and a picture to show.
#pragma once

#include <string>

#include "tests/support/run_program.h"

namespace faults {

inline constexpr const char* strip_program = STRIP_PATH;
inline constexpr const char* rawtovis_program = RAWTOVIS_PATH;
inline constexpr const char* planeview_program = PLANEVIEW_PATH;

// The path of a bundled sample.
inline std::string sample(const char* name) { return std::string(SAMPLES_DIR) + "/" + name; }

// A raw picture of 225 whole rows, written to path: the top of the tall sample.
inline void write_picture(const std::string& path)
{
    testing_support::write_file(path, testing_support::read_file(sample("camera-tall.raw")).substr(0, std::size_t{225} * 256));
}

} // namespace faults
