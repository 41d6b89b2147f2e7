/* Loaded with LD_PRELOAD: an X client's SendEvent of a ClientMessage is held back on its connection
 * until that connection writes again, so that the server takes it only after whatever the other
 * connections asked meanwhile. SDL wakes its own wait by such an event sent to its window over a second
 * connection; held, it reaches the server after the window's DestroyWindow (sent, and synchronized, on
 * the first), as it may on a busy machine: the server answers BadWindow.
 * PLANEVIEW_WAKEUP_LOG names a file to which a line is added for each event released: "after destroy"
 * when a DestroyWindow of its window went out on another connection before it, else "before destroy".
 * The function takes the C library's own name; its parameters' names are reserved ones, hence the
 * NOLINTs. */
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum {
    send_event_opcode = 25,
    destroy_window_opcode = 4,
    client_message = 33,
    send_event_length = 44, /* 11 units of 4 bytes: the header, window, mask and the 32-byte event */
};

/* The one event held back: its bytes, its connection and the window it goes to. */
static unsigned char held[send_event_length];
static int held_fd = -1;
static uint32_t held_window;
static int held_window_destroyed;

static ssize_t (*real_writev(void))(int, const struct iovec*, int)
{
    static ssize_t (*real)(int, const struct iovec*, int);
    if (!real)
        real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    return real;
}

/* The 4 bytes at p, in the client's order (least significant first: this machine's). */
static uint32_t word_at(const unsigned char* p)
{
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

static void note(const char* line)
{
    const char* path = getenv("PLANEVIEW_WAKEUP_LOG");
    FILE* log = path ? fopen(path, "a") : NULL;
    if (log) {
        fprintf(log, "%s\n", line);
        fclose(log);
    }
}

/* Writes the held event on its (non-blocking) connection, all of it. */
static void release_held(void)
{
    size_t done = 0;
    while (done < sizeof held) {
        const struct iovec rest = {held + done, sizeof held - done};
        const ssize_t n = real_writev()(held_fd, &rest, 1);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            struct pollfd writable = {held_fd, POLLOUT, 0};
            poll(&writable, 1, 1000);
        } else {
            break;
        }
    }
    note(held_window_destroyed ? "after destroy" : "before destroy");
    held_fd = -1;
}

/* Whether bytes, n of them, are one SendEvent request of a ClientMessage and nothing else. */
static int is_client_message_sent(const unsigned char* bytes, size_t n)
{
    return n == send_event_length && bytes[0] == send_event_opcode && bytes[2] == send_event_length / 4 &&
           bytes[3] == 0 && (bytes[12] & 0x7f) == client_message;
}

/* Notes a DestroyWindow of the held event's window among whole requests in bytes. */
static void look_for_destroy(const unsigned char* bytes, size_t n)
{
    size_t at = 0;
    while (at + 4 <= n) {
        const size_t length = 4u * (bytes[at + 2] | (size_t)bytes[at + 3] << 8);
        if (length == 0 || at + length > n)
            return;
        if (bytes[at] == destroy_window_opcode && length == 8 && word_at(bytes + at + 4) == held_window)
            held_window_destroyed = 1;
        at += length;
    }
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t writev(int fd, const struct iovec* iov, int iovcnt) /* NOLINT(bugprone-reserved-identifier) */
{
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    unsigned char gathered[send_event_length];
    if (total == send_event_length) {
        size_t at = 0;
        for (int i = 0; i < iovcnt; ++i) {
            if (iov[i].iov_len == 0)
                continue;  /* Xlib's empty pieces may have no base at all */
            memcpy(gathered + at, iov[i].iov_base, iov[i].iov_len);
            at += iov[i].iov_len;
        }
    }
    if (held_fd == fd)
        release_held();
    if (total == send_event_length && is_client_message_sent(gathered, total)) {
        memcpy(held, gathered, sizeof held);
        held_fd = fd;
        held_window = word_at(gathered + 4);
        held_window_destroyed = 0;
        return (ssize_t)total;
    }
    if (held_fd >= 0)
        for (int i = 0; i < iovcnt; ++i)
            look_for_destroy(iov[i].iov_base, iov[i].iov_len);
    return real_writev()(fd, iov, iovcnt);
}
