#!/usr/bin/env python3
"""Runs a command with a serial line of its own: a pseudo-terminal linked as
the first free COM port (COM20 to COM99) of a Wine prefix. What the program
writes on that port is logged, one line per read, to a file:

    <milliseconds since the start> <bytes in hex> <baud> <data bits> <parity> <stop bits>

the last four being the line's settings at that moment (parity n, o or e;
the kernel keeps a pseudo-terminal at eight data bits and no parity, so
only the speed and the stop bits tell what the program asked for).
The command gets KIV_TEST_COM (the port number) and KIV_TEST_SERIAL_LOG (the
log's path) in its environment; the link and the log go when it ends.

    serial_line.py --prefix WINEPREFIX -- COMMAND [ARGS...]
"""
import os
import pty
import select
import subprocess
import sys
import tempfile
import termios
import threading
import time

SPEEDS = {getattr(termios, name): int(name[1:]) for name in dir(termios)
          if name.startswith("B") and name[1:].isdigit()}
SIZES = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}


def settings(fd):
    _, _, cflag, _, ispeed, ospeed, _ = termios.tcgetattr(fd)
    parity = "n"
    if cflag & termios.PARENB:
        parity = "o" if cflag & termios.PARODD else "e"
    return "%d %d %s %d" % (SPEEDS.get(ospeed, 0), SIZES.get(cflag & termios.CSIZE, 0), parity,
                            2 if cflag & termios.CSTOPB else 1)


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[0] != "--prefix" or args[2] != "--":
        sys.stderr.write(__doc__)
        return 2
    prefix, command = args[1], args[3:]
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices, exist_ok=True)

    master, slave = pty.openpty()
    slave_name = os.ttyname(slave)
    # Raw, so that the line carries bytes as they are.
    attrs = termios.tcgetattr(slave)
    attrs[0] = attrs[1] = attrs[3] = 0
    termios.tcsetattr(slave, termios.TCSANOW, attrs)

    link = None
    for number in range(20, 100):
        candidate = os.path.join(dosdevices, "com%d" % number)
        try:
            os.symlink(slave_name, candidate)
        except FileExistsError:
            continue
        link, port = candidate, number
        break
    if link is None:
        sys.stderr.write("serial_line: no free COM port in %s\n" % dosdevices)
        return 2

    log_fd, log_path = tempfile.mkstemp(prefix="serial_line_", suffix=".log")
    log = os.fdopen(log_fd, "w")
    start = time.monotonic()
    done = threading.Event()

    def relay():
        while not done.is_set():
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:
                continue
            if data:
                log.write("%d %s %s\n" % (int((time.monotonic() - start) * 1000), data.hex(),
                                          settings(slave)))
                log.flush()

    reader = threading.Thread(target=relay)
    reader.start()
    env = dict(os.environ, KIV_TEST_COM=str(port), KIV_TEST_SERIAL_LOG=log_path)
    try:
        status = subprocess.call(command, env=env)
    finally:
        done.set()
        reader.join()
        os.unlink(link)
        log.close()
        os.unlink(log_path)
        os.close(master)
        os.close(slave)
    return status


if __name__ == "__main__":
    sys.exit(main())
