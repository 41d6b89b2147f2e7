/*
 * Listens on a Unix socket, sends each client the same first bytes and then falls silent with the
 * connection held open. The constructor starts the thread only after every step of the setup has
 * worked, and an early return leaves path_ empty. serve waits on the listening socket and on a
 * pipe, through which the destructor tells it to end.
 */
#include "tests/support/stalling_server.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

stalling_server::stalling_server(std::string first_bytes, const std::string& path)
    : first_bytes_(std::move(first_bytes))
{
    std::string socket_path = path;
    if (socket_path.empty()) {
        char pattern[] = "/tmp/planeview-stall-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        directory_ = pattern;
        socket_path = directory_ + "/socket";
    } else if (access(socket_path.c_str(), F_OK) == 0) {
        return;  // someone else's
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path's closing zero must fit as well, hence >= and not >.
    if (socket_path.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 16) != 0 || pipe(stop_) != 0)
        return;
    // Set only when the socket is listening, so the destructor does not unlink a file that was
    // someone else's.
    path_ = socket_path;
    thread_ = std::thread([this] { serve(); });
}

void stalling_server::serve()
{
    std::vector<int> clients;
    for (;;) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents)
            break;
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0)
            continue;
        // Without MSG_NOSIGNAL, a client that has already hung up would raise SIGPIPE and end the
        // test program.
        if (!first_bytes_.empty())
            [[maybe_unused]] const ssize_t n = send(client, first_bytes_.data(), first_bytes_.size(), MSG_NOSIGNAL);
        clients.push_back(client);  // kept open, and never read
    }
    for (const int client : clients)
        close(client);
}

stalling_server::~stalling_server()
{
    // The thread is joined before the descriptors it polls are closed, and the socket file goes
    // before its directory, since rmdir removes only an empty one.
    if (thread_.joinable()) {
        [[maybe_unused]] const ssize_t n = write(stop_[1], "x", 1);
        thread_.join();
    }
    for (const int fd : {fd_, stop_[0], stop_[1]})
        if (fd >= 0)
            close(fd);
    if (!path_.empty())
        unlink(path_.c_str());
    if (!directory_.empty())
        rmdir(directory_.c_str());
}

} // namespace testing_support
