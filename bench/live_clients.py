#!/usr/bin/env python3
"""Live WebSocket clients of the web remote that read everything, as many
tablets showing the meters would, with Python's standard library only.

  live_clients.py URL PATH COUNT OUT

opens COUNT live sockets to PATH (URL as serve prints it, with ?token=),
prints "ready" once every one has had its snapshot, then reads all of them
until SIGTERM and writes to OUT one line per meters message: the time it
arrived (CLOCK_MONOTONIC seconds, the clock of qiv72sim --frame-log), the
client's number and the message's frame number; then prints how many
meters and other messages the clients had. A message is taken as
arrived when its last byte is read; nothing of it is parsed beyond its
start.
"""
import os
import select
import signal
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import serve_client  # noqa: E402

METERS = b'{"type":"meters","frame":'


class Reader:
    """Splits one socket's bytes into WebSocket frames as they come."""

    def __init__(self, sock):
        self.sock = sock
        self.buf = b""

    def frames(self):
        """The payloads of the whole frames read so far (control frames
        included; the server sends no fragments)."""
        out = []
        while len(self.buf) >= 2:
            size, at = self.buf[1] & 0x7F, 2
            if size == 126:
                if len(self.buf) < 4:
                    break
                size, at = int.from_bytes(self.buf[2:4], "big"), 4
            elif size == 127:
                if len(self.buf) < 10:
                    break
                size, at = int.from_bytes(self.buf[2:10], "big"), 10
            if len(self.buf) < at + size:
                break
            out.append(self.buf[at:at + size])
            self.buf = self.buf[at + size:]
        return out


def main(argv):
    url, path, count, out_path = argv[1], argv[2], int(argv[3]), argv[4]
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    # open_live prints "ready" per socket: one line for all instead.
    real_stdout, sys.stdout = sys.stdout, open(os.devnull, "w")
    readers = [Reader(serve_client.open_live(url, path)) for _ in range(count)]
    sys.stdout = real_stdout
    for r in readers:
        r.sock.setblocking(False)
    print("ready", flush=True)
    by_socket = {r.sock: (i, r) for i, r in enumerate(readers)}
    lines = []
    others = 0
    while not stop:
        try:
            ready, _, _ = select.select(list(by_socket), [], [], 0.5)
        except InterruptedError:
            continue
        for sock in ready:
            i, r = by_socket[sock]
            try:
                data = sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            if not data:
                raise SystemExit(f"the server closed live client {i}")
            now = time.monotonic()
            r.buf += data
            for payload in r.frames():
                if payload.startswith(METERS):
                    frame = payload[len(METERS):payload.index(b",", len(METERS))].decode()
                    lines.append(f"{now:.6f} {i} {frame}\n")
                else:
                    others += 1
    with open(out_path, "w") as f:
        f.writelines(lines)
    # How many messages a client gets besides the meters: each is a write of
    # its own for the server.
    print(f"messages: {len(lines)} meters, {others} others", flush=True)


if __name__ == "__main__":
    main(sys.argv)
