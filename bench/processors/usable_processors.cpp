// Prints how many processors the process may keep busy, as planeview's batch and strip count them.
#include <cstdio>

#include "process/usable_processors.h"

int main() { std::printf("%u\n", planeview::process::usable_processors()); }
