/*
 * Flushes stdout as the run ends and turns the run's status into the process's, with a report when
 * output was lost.
 */
#include "viewer/output_status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "process/standard_fds.h"
#include "viewer/report.h"

namespace planeview {

int final_status(exit_status s, bool wrote)
{
    const char* reason = nullptr;
    // The last test finds an earlier failed write that a flush with nothing left to write does not
    // show.
    if (wrote && process::was_closed(STDOUT_FILENO))
        reason = std::strerror(EBADF);  // written into the placeholder that stands for it
    else if (std::fflush(stdout) != 0)
        reason = std::strerror(errno);
    else if (std::ferror(stdout))
        reason = "write error";
    if (!reason)
        return static_cast<int>(s);
    report(std::string("cannot write standard output: ") + reason);
    return static_cast<int>(s == exit_status::success ? exit_status::failure : s);
}

} // namespace planeview
