#!/usr/bin/env python3
"""A client of qiv72ctl serve from outside, with Python's standard library
only: HTTP requests with or without the token, and the first message of a
unit's live WebSocket. For the end-to-end test of the Windows build.

  serve_client.py URL get PATH [--no-token]   prints STATUS and the body
  serve_client.py URL patch PATH JSON          prints STATUS and the body
  serve_client.py URL live PATH [--no-token]   prints 101 and the first
                                               message, or the refusal's status
  serve_client.py URL watch PATH NAME VALUE    prints "ready" after the first
                                               message, then the time (ms since
                                               the epoch) a message brings
                                               setting NAME at VALUE (JSON)
  serve_client.py URL hold PATH                prints "ready" after the first
                                               message, then how the server
                                               ended the socket ("close" for a
                                               close frame) and when (ms)

URL is the one serve prints first (with ?token=); its host is replaced by
127.0.0.1, where the test reaches the server.
"""
import base64
import hashlib
import http.client
import os
import socket
import struct
import sys
import time
import json
import urllib.parse

CEILING_S = 60  # a busy machine may hold Wine back for many seconds
WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def connect_args(url):
    parts = urllib.parse.urlsplit(url)
    token = urllib.parse.parse_qs(parts.query)["token"][0]
    return "127.0.0.1", parts.port, token


def http_request(url, method, path, body, with_token):
    host, port, token = connect_args(url)
    conn = http.client.HTTPConnection(host, port, timeout=CEILING_S)
    headers = {"Content-Type": "application/json"} if body is not None else {}
    if with_token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, path, body=body, headers=headers)
    reply = conn.getresponse()
    print(reply.status)
    print(reply.read().decode("utf-8", "replace"))
    conn.close()


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise SystemExit("the server closed the WebSocket")
        data += chunk
    return data


def read_message(sock):
    """One whole message (its fragments joined), skipping control frames."""
    payload, opcode = b"", None
    while True:
        first, second = read_exact(sock, 2)
        size = second & 0x7F
        if size == 126:
            size = struct.unpack(">H", read_exact(sock, 2))[0]
        elif size == 127:
            size = struct.unpack(">Q", read_exact(sock, 8))[0]
        if second & 0x80:
            raise SystemExit("the server masked a frame")
        data = read_exact(sock, size)
        if first & 0x0F >= 0x8:
            continue
        if opcode is None:
            opcode = first & 0x0F
        payload += data
        if first & 0x80:
            return opcode, payload


def now_ms():
    return int(time.time() * 1000)


def open_live(url, path):
    """The upgraded socket after its first message (the snapshot)."""
    host, port, token = connect_args(url)
    sock = socket.create_connection((host, port), timeout=CEILING_S)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                  f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
                  f"Authorization: Bearer {token}\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            raise SystemExit("the server closed the connection before upgrading it")
        head += chunk
    if head.split(b" ")[1] != b"101":
        raise SystemExit("the upgrade answered " + head.decode("latin-1").split("\r\n")[0])
    read_message(sock)
    print("ready", flush=True)
    return sock


def watch(url, path, name, value):
    sock = open_live(url, path)
    wanted = json.loads(value)
    while True:
        _, payload = read_message(sock)
        message = json.loads(payload)
        if message.get("settings", {}).get(name) == wanted:
            print(now_ms(), flush=True)
            return


def hold(url, path):
    sock = open_live(url, path)
    sock.settimeout(None)
    try:
        while True:
            first = sock.recv(2)
            if not first:
                print("eof", now_ms())
                return
            if first[0] & 0x0F == 0x8:
                print("close", now_ms())
                return
            # Anything else: the rest of its frame.
            size = first[1] & 0x7F if len(first) == 2 else 0
            if size == 126:
                size = struct.unpack(">H", read_exact(sock, 2))[0]
            elif size == 127:
                size = struct.unpack(">Q", read_exact(sock, 8))[0]
            read_exact(sock, size)
    except ConnectionResetError:
        print("reset", now_ms())


def live(url, path, with_token):
    host, port, token = connect_args(url)
    sock = socket.create_connection((host, port), timeout=CEILING_S)
    key = base64.b64encode(os.urandom(16)).decode()
    request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n")
    if with_token:
        request += f"Authorization: Bearer {token}\r\n"
    sock.sendall((request + "\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            break
        head += chunk
    lines = head.decode("latin-1").split("\r\n")
    status = lines[0].split(" ")[1] if len(lines[0].split(" ")) > 1 else "none"
    print(status)
    if status != "101":
        return
    fields = {l.split(":", 1)[0].strip().lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
    accept = base64.b64encode(hashlib.sha1((key + WS_GUID).encode()).digest()).decode()
    if fields.get("sec-websocket-accept") != accept:
        raise SystemExit("wrong Sec-WebSocket-Accept: " + fields.get("sec-websocket-accept", "none"))
    opcode, payload = read_message(sock)
    print("text" if opcode == 1 else f"opcode {opcode}")
    print(payload.decode("utf-8", "replace"))
    sock.close()


def main(argv):
    url, command, path = argv[1], argv[2], argv[3]
    with_token = "--no-token" not in argv
    if command == "get":
        http_request(url, "GET", path, None, with_token)
    elif command == "patch":
        http_request(url, "PATCH", path, argv[4], with_token)
    elif command == "live":
        live(url, path, with_token)
    elif command == "watch":
        watch(url, path, argv[4], argv[5])
    elif command == "hold":
        hold(url, path)
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
