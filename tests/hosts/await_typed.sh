# shellcheck shell=sh
# Waits (up to 10 s) until at least $1 bytes typed wait unread on standard input, a terminal: keys sent
# with tmux or xdotool reach the terminal's input some time after the tool returns. In canonical mode
# only whole lines count. Status 1 when they did not come, 2 when the terminal cannot be asked.
exec python3 -c '
import fcntl, struct, sys, termios, time
deadline = time.monotonic() + 10
while True:
    try:
        queued = struct.unpack("i", fcntl.ioctl(0, termios.FIONREAD, b"\0\0\0\0"))[0]
    except OSError:
        sys.exit(2)
    if queued >= int(sys.argv[1]):
        sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.02)
' "$1"
