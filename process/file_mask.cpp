/*
 * Takes the mask from the kernel's status text, and only when that yields -1 sets and restores it
 * to learn it.
 */
#include "process/file_mask.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace planeview::process {

namespace {

// The mask from /proc/self/status, or -1 when it says none.
long mask_from_status()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return -1;
    long mask = -1;
    char line[256];
    // A valid mask is never negative, so finding one ends the loop.
    while (mask < 0 && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) != 0)
            continue;
        char* end = nullptr;
        const unsigned long octal = std::strtoul(line + 6, &end, 8);  // "Umask:\t0022\n"
        // "0022" gives 18; a line without digits, with other text after them or above 0777 leaves
        // -1, and the caller falls back.
        if (end != line + 6 && (*end == '\n' || *end == '\0') && octal <= 0777)
            mask = static_cast<long>(octal);
        else
            break;  // a line of another form
    }
    std::fclose(status);
    return mask;
}

} // namespace

mode_t file_creation_mask()
{
    const long from_status = mask_from_status();
    if (from_status >= 0)
        return static_cast<mode_t>(from_status);
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace planeview::process
