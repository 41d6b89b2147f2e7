# shellcheck shell=sh
# Sourced by the host tests: whether a program waits for input, as the kernel tells it, instead of a
# guess from a fixed sleep.

# Whether process $1 sleeps in a wait for input without a deadline: a read, or poll, select or epoll
# without a timeout (a partial key's short wait is not one). From /proc/PID/syscall: the call's number
# and arguments; where it cannot be read (another user's process, a kernel without it), from the
# kernel function the process sleeps in, which tells no timeout.
waits_for_input() {
    [ "$(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" = S ] || return 1
    if call=$(cat "/proc/$1/syscall" 2>/dev/null); then
        # shellcheck disable=SC2086 # the call's number and arguments as words
        set -- $call
        [ $# -ge 6 ] || return 1
        case $(uname -m):$1 in
        x86_64:0 | aarch64:63) return 0 ;;                                   # read
        x86_64:7) [ "$4" = 0xffffffff ] || [ "$4" = 0xffffffffffffffff ] ;;   # poll, timeout -1
        x86_64:23 | x86_64:270 | aarch64:72) [ "$6" = 0x0 ] ;;               # select, pselect6
        x86_64:271 | aarch64:73) [ "$4" = 0x0 ] ;;                           # ppoll
        x86_64:232 | x86_64:281 | aarch64:22) [ "$5" = 0xffffffff ] || [ "$5" = 0xffffffffffffffff ] ;;
        *:441) [ "$5" = 0x0 ] ;;                                             # epoll_pwait2
        *) return 1 ;;
        esac
    else
        grep -qE 'poll|select|n_tty_read|wait_woken' "/proc/$1/wchan" 2>/dev/null
    fi
}

# Whether process $1 sleeps in opening a file: a FIFO waits there until a writer comes.
waits_to_open() {
    [ "$(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" = S ] || return 1
    if call=$(cat "/proc/$1/syscall" 2>/dev/null); then
        case $(uname -m):${call%% *} in
        x86_64:2 | x86_64:257 | x86_64:437 | aarch64:56 | aarch64:437) return 0 ;;  # open, openat, openat2
        *) return 1 ;;
        esac
    else
        grep -qE 'fifo|wait_for_partner' "/proc/$1/wchan" 2>/dev/null
    fi
}

# Whether process $1 is there and has not ended (a zombie has).
is_running() {
    case $(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) in
    '' | Z | X) return 1 ;;
    esac
}

# How often process $1 has gone to sleep and woken since it started.
wakes_of() {
    sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null
}

# Waits (up to 10 s) until process $1 waits for input, in one wait seen twice (not woken between the
# looks: no passing wait for a reply of the X server), and, when $2 is given, after it has woken more
# than $2 times. Status 1 when the process ended or did not come to wait.
await_waiting() {
    tries=0
    while [ $tries -lt 100 ]; do
        is_running "$1" || return 1
        wakes=$(wakes_of "$1")
        if [ -n "$wakes" ] && [ "$wakes" -gt "${2:--1}" ] && waits_for_input "$1" &&
            waits_for_input "$1" && [ "$(wakes_of "$1")" = "$wakes" ]; then
            return 0
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}
