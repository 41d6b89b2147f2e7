/* Loaded with LD_PRELOAD: counts the threads the program starts. After each, the file named by
 * PLANEVIEW_THREADS_FILE holds the count so far, so that it is there however the program ends. The
 * function takes the C library's own name; its parameters' names are reserved ones, hence the NOLINT. */
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef int (*create_function)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static atomic_int started;

static void record(int count)
{
    const char* file = getenv("PLANEVIEW_THREADS_FILE");
    if (!file)
        return;
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char text[16];
    const int n = snprintf(text, sizeof text, "%d\n", count);
    if (n > 0 && write(fd, text, (size_t)n) < 0) {
        /* Nothing to do: the test finds the file short. */
    }
    close(fd);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
{
    static create_function next;
    if (!next)
        next = (create_function)dlsym(RTLD_NEXT, "pthread_create");
    const int result = next(thread, attributes, start, argument);
    if (result == 0)
        record(atomic_fetch_add(&started, 1) + 1);
    return result;
}
