/*
 * Compares two filled stat results, device kinds first.
 */
#include "convert/same_file.h"

namespace planeview::convert {

bool same_file(const struct stat& a, const struct stat& b)
{
    if (S_ISCHR(a.st_mode) || S_ISCHR(b.st_mode))
        return false;
    // Separate nodes have their own inodes; st_rdev names the device itself.
    if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode) && a.st_rdev == b.st_rdev)
        return true;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace planeview::convert
