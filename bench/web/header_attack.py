#!/usr/bin/env python3
"""Sends one request head with N short header lines (no token) to the display and reports how far
it got: the bytes sent before the server refused or closed, and the status line it answered.
   header_attack.py PORT [LINES]"""
import socket
import sys

port = int(sys.argv[1])
lines = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
s = socket.create_connection(("127.0.0.1", port))
s.settimeout(30)
sent = 0
try:
    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
    block = b"".join(b"X-F%d: v\r\n" % (i % 10) for i in range(1000))
    for _ in range(lines // 1000):
        s.sendall(block)
        sent += len(block)
    s.sendall(b"\r\n")
except OSError as e:
    print(f"refused after {sent} bytes of headers ({e.__class__.__name__})")
answer = b""
try:
    answer = s.recv(200)
except OSError:
    pass
status = answer.split(b"\r\n", 1)[0].decode(errors="replace") or "(closed without answer)"
print(f"header attack: {lines} lines offered, {sent} bytes sent, answer: {status}")
s.close()
