#!/usr/bin/env python3
"""A small OSC client of qiv72ctl serve with Python's standard library: it
subscribes from a UDP socket of its own and checks what comes back, while
it changes settings through the HTTP API as the web app would.

  osc_client.py OSC_PORT URL feedback   a change made through the API comes
      to the subscriber, meter blobs come once per frame, queries are
      answered; then the subscription is left to expire: the meters stop
      10 s after it, and a later change through the API comes no more.

URL is the one serve prints first (with ?token=). Prints what it saw;
exits 1 with the reason when something is missing.
"""
import http.client
import json
import socket
import struct
import sys
import time
import urllib.parse

CEILING_S = 30
EXPIRY_S = 10


def pad(b):
    return b + b"\0" * (4 - len(b) % 4)


def osc_message(address, *args):
    tags, data = ",", b""
    for a in args:
        if isinstance(a, float):
            tags, data = tags + "f", data + struct.pack(">f", a)
        elif isinstance(a, int):
            tags, data = tags + "i", data + struct.pack(">i", a)
        else:
            tags, data = tags + "s", data + pad(a.encode())
    return pad(address.encode()) + pad(tags.encode()) + data


def read_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode(), (end + 4) & ~3


def decode(data):
    """The messages of a packet as (address, [args])."""
    if data.startswith(b"#bundle\0"):
        out, at = [], 16
        while at < len(data):
            (n,) = struct.unpack(">i", data[at:at + 4])
            out += decode(data[at + 4:at + 4 + n])
            at += 4 + n
        return out
    address, at = read_string(data, 0)
    tags, at = read_string(data, at)
    args = []
    for t in tags[1:]:
        if t == "i":
            args.append(struct.unpack(">i", data[at:at + 4])[0])
            at += 4
        elif t == "f":
            args.append(struct.unpack(">f", data[at:at + 4])[0])
            at += 4
        elif t == "s":
            s, at = read_string(data, at)
            args.append(s)
        elif t == "b":
            (n,) = struct.unpack(">i", data[at:at + 4])
            args.append(data[at + 4:at + 4 + n])
            at += 4 + ((n + 3) & ~3)
    return [(address, args)]


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


class Client:
    def __init__(self, osc_port, url):
        self.server = ("127.0.0.1", osc_port)
        parts = urllib.parse.urlsplit(url)
        self.http_port = parts.port
        self.token = urllib.parse.parse_qs(parts.query)["token"][0]
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))

    def send(self, address, *args):
        self.sock.sendto(osc_message(address, *args), self.server)

    def receive(self, timeout):
        """The next message, or None after `timeout` seconds of nothing."""
        self.sock.settimeout(max(timeout, 0.001))
        try:
            data, _ = self.sock.recvfrom(65536)
        except socket.timeout:
            return None
        return decode(data)[0]

    def wait_for(self, what, test, ceiling=CEILING_S):
        """Messages until one passes `test`; the messages seen meanwhile."""
        end, seen = time.monotonic() + ceiling, []
        while time.monotonic() < end:
            m = self.receive(end - time.monotonic())
            if m is None:
                break
            seen.append(m)
            if test(m):
                return m, seen
        fail("no " + what + " within %d s; last seen: %s" % (ceiling, [a for a, _ in seen[-5:]]))

    def patch(self, settings):
        conn = http.client.HTTPConnection("127.0.0.1", self.http_port, timeout=CEILING_S)
        conn.request("PATCH", "/api/units/1/settings", body=json.dumps(settings),
                     headers={"Authorization": "Bearer " + self.token, "Content-Type": "application/json"})
        reply = conn.getresponse()
        body = reply.read()
        if reply.status != 200:
            fail("PATCH %s answered %d: %s" % (settings, reply.status, body))


def feedback(client):
    address = "/qiv72/1/expander/threshold_left"
    client.send("/qiv72/subscribe")
    subscribed = time.monotonic()
    # A new subscriber is told every setting first.
    client.wait_for("first value of " + address, lambda m: m[0] == address)
    client.patch({"Expander Threshold Left": -35})
    m, _ = client.wait_for(address + " -35 after the PATCH", lambda m: m[0] == address and m[1] == [-35.0])
    print("subscriber: the API's change came as %s %s" % m)

    client.send("/qiv72/1/meters/names")
    names, _ = client.wait_for("meter names", lambda m: m[0] == "/qiv72/1/meters/names")
    frames, blobs = [], 0
    end = time.monotonic() + 2
    while time.monotonic() < end:
        m = client.receive(end - time.monotonic())
        if m is None or m[0] != "/qiv72/1/meters":
            continue
        frame, blob = m[1]
        meters, bands = struct.unpack(">HH", blob[:4])
        if meters != len(names[1]) or len(blob) != 4 + 4 * (meters + bands):
            fail("a meter blob of %d bytes for %d meters and %d bands (%d names)" %
                 (len(blob), meters, bands, len(names[1])))
        frames.append(frame)
        blobs += 1
    span = frames[-1] - frames[0] + 1 if frames else 0
    if span < 20 or blobs < 0.9 * span or len(set(frames)) != len(frames):
        fail("%d meter blobs over frames %s to %s" % (blobs, frames[:1], frames[-1:]))
    print("meters: %d blobs over %d frames in 2 s (%d meters each)" % (blobs, span, len(names[1])))

    # Queries: the address without arguments, and get by name.
    client.send(address)
    client.wait_for("the answer to a query", lambda m: m[0] == address and m[1] == [-35.0])
    client.send("/qiv72/1/get", "Expander Threshold Left")
    m, _ = client.wait_for("/value", lambda m: m[0] == "/qiv72/1/value")
    if m[1] != ["Expander Threshold Left", -35.0]:
        fail("/get answered %s" % m[1])
    print("queries answered: %s" % m[1])

    # Left unrenewed, the subscription ends: the meters stop.
    last = time.monotonic()
    while True:
        m = client.receive(1.0)
        if m is None:
            break
        last = time.monotonic()
        if last - subscribed > EXPIRY_S + CEILING_S:
            fail("the meters went on for %.0f s after the subscription" % (last - subscribed))
    ended = last - subscribed
    if ended < EXPIRY_S - 0.5:
        fail("the subscription ended after %.1f s" % ended)
    client.patch({"Expander Threshold Left": -45})
    m = client.receive(2.0)
    if m is not None:
        fail("an expired subscription still got %s %s" % m)
    print("expired after %.1f s: nothing more, not even the API's next change" % ended)


def main():
    osc_port, url, what = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    client = Client(osc_port, url)
    if what == "feedback":
        feedback(client)
    else:
        fail("unknown command " + what)


if __name__ == "__main__":
    main()
