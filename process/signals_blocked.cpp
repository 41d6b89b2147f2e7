/*
 * Adds to the thread's mask, saving the old one, and later restores that whole, so nested scopes
 * must end innermost first.
 */
#include "process/signals_blocked.h"

#include <pthread.h>

namespace planeview::process {

signals_blocked::signals_blocked(const sigset_t& set) { pthread_sigmask(SIG_BLOCK, &set, &previous_); }

signals_blocked::~signals_blocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

sigset_t signal_set_of(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    return set;
}

} // namespace planeview::process
