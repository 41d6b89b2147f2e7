// What the fault tests share: the built programs, the samples, and a picture to show.
#pragma once

#include <string>

#include "run_program.h"

namespace faults {

inline const std::string strip_program = STRIP_PATH;
inline const std::string rawtovis_program = RAWTOVIS_PATH;
inline const std::string planeview_program = PLANEVIEW_PATH;
inline const std::string samples = SAMPLES_DIR;

// A raw picture of 225 whole rows, written to path: the top of the tall sample.
inline void write_picture(const std::string& path)
{
    testing_support::write_file(path, testing_support::read_file(samples + "/camera-tall.raw").substr(0, 225 * 256));
}

} // namespace faults
