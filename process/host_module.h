// The project's host modules: shared objects of its own that hold all the code calling one host
// library (SDL2 for the window, libchafa for the terminal's symbols and terminal database, libpng for
// PNG photos), opened the first time a run needs one, so that every other run starts without mapping
// those libraries and everything they pull in. A module lies in the modules directory of the install
// (<prefix>/lib/planeview/modules), found from the program's own place; a test program names the
// build's directory with add_host_module_directory.
#pragma once

#include <string>

namespace planeview::process {

// The address of the entry symbol of module file (e.g. "planeview-window.so"), opening the module the
// first time; nullptr, with the reason in error, when the module or a library it needs cannot be
// loaded. A module stays loaded to the end of the program. Safe on any thread: threads that need a
// module at once open it once.
void* host_module_entry(const char* file, const char* symbol, std::string& error);

// A directory looked in first, before the program's own place: the tests' way to the build's modules.
void add_host_module_directory(const std::string& directory);

} // namespace planeview::process
