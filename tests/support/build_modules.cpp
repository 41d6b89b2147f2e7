// Linked into every test program: the build's host modules, which the program under test finds from
// its own place in an install, are looked for in the build tree.
#include "process/host_module.h"

namespace {

const bool named = [] {
    planeview::process::add_host_module_directory(PLANEVIEW_MODULE_BUILD_DIR);
    return true;
}();

} // namespace
