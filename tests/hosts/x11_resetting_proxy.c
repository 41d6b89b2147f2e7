/* A display in front of the X server of DISPLAY that resets itself as an X server does when its last
 * client leaves: the first connection that comes after the number of open connections has fallen to
 * none is closed with a reset once its first bytes (the setup request) have come; every other one is
 * relayed both ways to the real server.
 * Usage: x11_resetting_proxy. Listens on the first free /tmp/.X11-unix/X<n> from 200 on, prints ":<n>" on
 * a line once it listens and "reset" each time it resets one, and serves until it is killed. */
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

enum { most_connections = 64 };

static socklen_t unix_address(struct sockaddr_un* address, const char* path)
{
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    snprintf(address->sun_path, sizeof address->sun_path, "%s", path);
    return (socklen_t)(offsetof(struct sockaddr_un, sun_path) + strlen(path) + 1);
}

/* The socket file listened on, removed when the proxy is ended (the test ends it with SIGTERM), so that
 * runs leave no files that hold the numbers. */
static char listened_path[108];

static void end_on_signal(int signal_number)
{
    (void)signal_number;
    unlink(listened_path);
    _exit(0);
}

/* Binds and listens on path; a socket file there that nothing listens on (left by a proxy that was
 * killed) is removed first. -1 when another listens there. */
static int listen_at(const char* path)
{
    struct sockaddr_un address;
    const socklen_t length = unix_address(&address, path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        if (bind(fd, (struct sockaddr*)&address, length) == 0 && listen(fd, 16) == 0)
            return fd;
        const int bind_error = errno;
        close(fd);
        if (bind_error != EADDRINUSE || attempt > 0)
            return -1;
        const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
        const int refused = probe >= 0 && connect(probe, (struct sockaddr*)&address, length) != 0 &&
                            errno == ECONNREFUSED;
        if (probe >= 0)
            close(probe);
        if (!refused)
            return -1;
        unlink(path);
    }
    return -1;
}

/* A connection to the real server's socket file. */
static int connect_real(const char* display)
{
    const char* colon = strrchr(display, ':');
    char path[108];
    snprintf(path, sizeof path, "/tmp/.X11-unix/X%ld", colon ? strtol(colon + 1, NULL, 10) : 0L);
    struct sockaddr_un address;
    const socklen_t length = unix_address(&address, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, (struct sockaddr*)&address, length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Closes fd so that its peer reads a reset. */
static void reset(int fd)
{
    const struct linger at_once = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    close(fd);
}

int main(int argc, char** argv)
{
    const char* display = getenv("DISPLAY");
    (void)argv;
    if (argc != 1 || !display) {
        fputs("usage: x11_resetting_proxy (with DISPLAY set)\n", stderr);
        return 2;
    }
    int listener = -1;
    char* const path = listened_path;
    int number = 200;
    for (; number < 300 && listener < 0; ++number) {
        snprintf(path, sizeof listened_path, "/tmp/.X11-unix/X%d", number);
        listener = listen_at(path);
    }
    if (listener < 0) {
        fputs("x11_resetting_proxy: no free display\n", stderr);
        return 1;
    }
    struct sigaction ending;
    memset(&ending, 0, sizeof ending);
    ending.sa_handler = end_on_signal;
    sigaction(SIGTERM, &ending, NULL);
    sigaction(SIGINT, &ending, NULL);
    printf(":%d\n", number - 1);
    fflush(stdout);

    /* Pairs of (client, server) descriptors; -1 where unused. pending: the connection to reset;
     * resetting: the last connection has left, and the next one is reset. */
    int client[most_connections];
    int server[most_connections];
    int pending = -1;
    int open_connections = 0;
    int resetting = 0;
    for (int i = 0; i < most_connections; ++i)
        client[i] = server[i] = -1;
    for (;;) {
        struct pollfd watched[2 * most_connections + 2];
        int count = 0;
        watched[count++] = (struct pollfd){listener, POLLIN, 0};
        if (pending >= 0)
            watched[count++] = (struct pollfd){pending, POLLIN, 0};
        for (int i = 0; i < most_connections; ++i)
            if (client[i] >= 0) {
                watched[count++] = (struct pollfd){client[i], POLLIN, 0};
                watched[count++] = (struct pollfd){server[i], POLLIN, 0};
            }
        if (poll(watched, (nfds_t)count, -1) < 0) {
            if (errno == EINTR)
                continue;
            unlink(path);
            return 1;
        }
        for (int w = 0; w < count; ++w) {
            if (!watched[w].revents)
                continue;
            const int fd = watched[w].fd;
            if (fd == listener) {
                const int accepted = accept(listener, NULL, NULL);
                if (accepted < 0)
                    continue;
                if (resetting && pending < 0) {
                    resetting = 0;
                    pending = accepted;
                    continue;
                }
                int slot = 0;
                while (slot < most_connections && client[slot] >= 0)
                    ++slot;
                const int real = slot < most_connections ? connect_real(display) : -1;
                if (real < 0) {
                    close(accepted);
                    continue;
                }
                client[slot] = accepted;
                server[slot] = real;
                ++open_connections;
            } else if (fd == pending) {
                reset(pending);  /* the setup request (or an end) came: no reply, a reset */
                pending = -1;
                puts("reset");
                fflush(stdout);
            } else {
                for (int i = 0; i < most_connections; ++i) {
                    if (fd != client[i] && fd != server[i])
                        continue;
                    const int to = fd == client[i] ? server[i] : client[i];
                    char bytes[65536];
                    const ssize_t got = read(fd, bytes, sizeof bytes);
                    ssize_t sent = 0;
                    while (got > 0 && sent < got) {
                        const ssize_t n = write(to, bytes + sent, (size_t)(got - sent));
                        if (n <= 0)
                            break;
                        sent += n;
                    }
                    if (got <= 0 || sent < got) {
                        close(client[i]);
                        close(server[i]);
                        client[i] = server[i] = -1;
                        if (--open_connections == 0)
                            resetting = 1;
                    }
                    break;
                }
            }
        }
    }
}
