#include "tests/support/silent_server.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Display numbers far above those of real servers, a range for each kind: a client of a socket file
// tries the abstract name of its number first, which must not be another test's silent server.
constexpr int numbers_per_kind = 30;
constexpr int first_number = 700;

bool bind_tcp(int fd, int number)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool bind_unix(int fd, const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

} // namespace

silent_server::silent_server(kind k)
{
    // The sockets' folder, as the first X server on a machine makes it: everyone's, sticky.
    if (k == kind::file && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);
    const int first = first_number + numbers_per_kind * static_cast<int>(k);
    for (int number = first; number < first + numbers_per_kind; ++number) {
        fd_ = socket(k == kind::tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // A file socket whose file exists belongs to someone else, even if nothing listens on it.
        const bool bound = k == kind::tcp ? bind_tcp(fd_, number)
                           : k == kind::abstract ? bind_unix(fd_, path, true)
                                                 : access(path.c_str(), F_OK) != 0 && bind_unix(fd_, path, false);
        // Listening, and never accepting nor reading: the kernel completes the connection and keeps it.
        if (bound && listen(fd_, 16) == 0) {
            display_ = (k == kind::tcp ? "127.0.0.1:" : ":") + std::to_string(number);
            if (k == kind::file)
                file_ = path;
            return;
        }
        close(fd_);
        fd_ = -1;
    }
}

silent_server::~silent_server()
{
    if (fd_ >= 0)
        close(fd_);
    if (!file_.empty())
        unlink(file_.c_str());
}

} // namespace testing_support
