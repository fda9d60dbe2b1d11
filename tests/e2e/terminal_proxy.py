#!/usr/bin/env python3
"""A terminal that answers the device-attributes query (ESC [ c) as told.

Runs in a tmux pane between the pane and the program: the program gets a
pseudo-terminal of the pane's size, its output goes to the pane (and to a
log), the pane's keys go to it. The query never reaches tmux, which would
answer it at once; instead this proxy, by MODE:

  never      answers nothing;
  sixel      answers at once that it shows sixel graphics;
  late       answers the same 1.5 s later, long after the program's window;
  typeahead  answers nothing, and types "x" the moment it sees the query, as
             a person typing while the program waits for the answer;
  pixels     as sixel, with a text area of 484 x 329 pixels in the
             pseudo-terminal's window size (an 80 x 25 xterm -ti vt340 with
             its default font);
  report     as sixel, and answers the text-area report (ESC [ 14 t) with
             484 x 329 pixels and the cell report (ESC [ 16 t) with 6 x 13;
  cells      as sixel, and answers only the cell report, with 6 x 12.

The window-size queries never reach tmux either; but for pixels, the
pseudo-terminal's window size holds no pixel size.

Usage: terminal_proxy.py MODE LOG EVENTS PROGRAM
The exit status is the program's (128 + n when a signal ended it). EVENTS
gets a line "query" when the query is seen and "answered" once a late
answer is sent.
"""
import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time
import tty

QUERY = b"\x1b[c"
ANSWER = b"\x1b[?62;4;22c"  # a VT220-class terminal with sixel graphics (4)
AREA_QUERY, CELL_QUERY = b"\x1b[14t", b"\x1b[16t"
AREA = (484, 329)  # pixels of the text area in the modes that tell it


def window_size(mode):
    """The pane's window size for the program, with the pixels the mode gives."""
    rows, columns, _, _ = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
    width, height = AREA if mode == "pixels" else (0, 0)
    return struct.pack("HHHH", rows, columns, width, height)


def main():
    mode, log_path, events_path, program = sys.argv[1:5]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, window_size(mode))
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(slave)
        os.execv(program, [program])
    os.close(slave)

    def resize(*_):
        fcntl.ioctl(master, termios.TIOCSWINSZ, window_size(mode))

    signal.signal(signal.SIGWINCH, resize)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    log = open(log_path, "wb")
    events = open(events_path, "w")
    answer_at = None
    status = 0
    try:
        while True:
            timeout = None if answer_at is None else max(0.0, answer_at - time.monotonic())
            try:
                ready, _, _ = select.select([0, master], [], [], timeout)
            except InterruptedError:
                continue
            if answer_at is not None and time.monotonic() >= answer_at:
                os.write(master, ANSWER)
                answer_at = None
                events.write("answered\n")
                events.flush()
            if 0 in ready:
                data = os.read(0, 4096)
                if data:
                    os.write(master, data)
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                log.write(data)
                log.flush()
                # The program sends its queries in one write of their own,
                # the window-size ones before a second attributes query.
                replies = b""
                if AREA_QUERY in data:
                    data = data.replace(AREA_QUERY, b"")
                    if mode == "report":
                        replies += b"\x1b[4;%d;%dt" % (AREA[1], AREA[0])
                if CELL_QUERY in data:
                    data = data.replace(CELL_QUERY, b"")
                    if mode == "report":
                        replies += b"\x1b[6;13;6t"
                    elif mode == "cells":
                        replies += b"\x1b[6;12;6t"
                if replies:
                    os.write(master, replies)
                if QUERY in data:
                    data = data.replace(QUERY, b"")
                    events.write("query\n")
                    events.flush()
                    if mode in ("sixel", "pixels", "report", "cells"):
                        os.write(master, ANSWER)
                    elif mode == "late":
                        answer_at = time.monotonic() + 1.5
                    elif mode == "typeahead":
                        os.write(master, b"x")
                os.write(1, data)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
        _, wait_status = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(wait_status)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
