#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1:PORT until Ctrl-C, for scripts/web.sh.

    serve-page.py SITE PORT [--check]

The port is taken before the address is printed; a port that cannot be taken is reported on standard
error with status 1. With --check the port is let go again at once (status 0 when it is free).
"""
import errno
import functools
import http.server
import sys


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--check"):
        print("usage: serve-page.py SITE PORT [--check]", file=sys.stderr)
        return 2
    site = argv[1]
    if not argv[2].isdigit() or not 1 <= int(argv[2]) <= 65535:
        print(f"web.sh: the port must be a number from 1 to 65535, not '{argv[2]}'", file=sys.stderr)
        return 2
    port = int(argv[2])
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            reason = "is in use by another program"
        else:
            reason = "cannot be used: " + (error.strerror or str(error))
        print(f"web.sh: port {port} on 127.0.0.1 {reason}; give another: ./scripts/web.sh PORT", file=sys.stderr)
        return 1
    with server:
        if len(argv) == 4:
            return 0
        print(f"planeview's page: http://127.0.0.1:{port}/  (Ctrl-C stops the server)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
