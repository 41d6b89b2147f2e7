#include "process/host_module.h"

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planeview::process {

namespace {

// The directory of the running program, without a slash at its end; empty when the system does not
// say.
std::string program_directory()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path)
        return {};
    const std::string whole(path, static_cast<std::size_t>(n));
    return whole.substr(0, whole.rfind('/'));
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Held over every use of the module table and of the added directories: the batch's workers open
// the modules they need at once, each the first time it reads such a file.
std::mutex& modules_lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& added_directories()
{
    static std::vector<std::string> directories;
    return directories;
}

// The directories to look in: those added, then the modules directory of each layout the build knows,
// relative to the program (PLANEVIEW_MODULE_PATHS, colon-separated).
std::vector<std::string> module_directories()
{
    std::vector<std::string> directories = added_directories();
    const std::string program = program_directory();
    if (program.empty())
        return directories;
    std::string_view relatives = PLANEVIEW_MODULE_PATHS;
    while (!relatives.empty()) {
        const std::size_t colon = relatives.find(':');
        directories.push_back(program + "/" + std::string(relatives.substr(0, colon)));
        relatives = colon == std::string_view::npos ? std::string_view{} : relatives.substr(colon + 1);
    }
    return directories;
}

// Opens file from the first directory that holds it.
void* open_module(const char* file, std::string& error)
{
    std::string tried;
    for (const std::string& directory : module_directories()) {
        const std::string path = directory + "/" + file;
        if (!exists(path)) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        const char* const reason = ::dlerror();
        error = reason ? reason : path + " cannot be loaded";
        return nullptr;
    }
    error = std::string(file) + (tried.empty() ? " is nowhere to be looked for" : " is not in " + tried);
    return nullptr;
}

} // namespace

void add_host_module_directory(const std::string& directory)
{
    const std::lock_guard lock(modules_lock());
    added_directories().push_back(directory);
}

void* host_module_entry(const char* file, const char* symbol, std::string& error)
{
    // Opened once a run, whether it worked or not: a module that failed would fail again.
    struct opened {
        void* handle = nullptr;
        std::string error;
    };
    static std::map<std::string, opened, std::less<>> modules;
    // Held through dlsym too: a lookup is one a photo, nothing beside its decoding.
    const std::lock_guard lock(modules_lock());
    auto found = modules.find(file);
    if (found == modules.end()) {
        opened module;
        module.handle = open_module(file, module.error);
        found = modules.emplace(file, std::move(module)).first;
    }
    if (!found->second.handle) {
        error = found->second.error;
        return nullptr;
    }
    ::dlerror();
    void* const entry = ::dlsym(found->second.handle, symbol);
    if (!entry) {
        const char* const reason = ::dlerror();
        error = reason ? reason : std::string(symbol) + " is not in " + file;
    }
    return entry;
}

} // namespace planeview::process
