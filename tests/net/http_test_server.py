#!/usr/bin/env python3
"""Loopback HTTP(S) server for the network tests. Prints its port on the first line.

Usage: http_test_server.py --dir DIR [--tls CERT KEY]

Plays the update server and a set of misbehaving download servers:
  /api/updates           answers DIR/answer-APPKEY, else DIR/answer (default "{}"),
                         with status DIR/answer_status
                         (default 200); the raw request is saved as DIR/last_request
  /echo                  answers with the raw request it received
  /empty                 200 with an empty body
  /status/CODE           CODE with an HTML body
  /file/N                N bytes of a pattern, with Content-Length
  /chunked/N             N bytes of the pattern, chunked, without Content-Length
  /close-early/N         announces N bytes, sends half, closes
  /html-file             200 with an HTML page
  /redirect/CODE?to=URL  CODE with Location URL
  /trickle/N/MS          N bytes of the pattern, one chunk every MS milliseconds
  /stall                 headers announcing a body, then nothing
  /drip/MS/B[/...]       announces a large body, then B bytes every MS milliseconds for as
                         long as the client stays (at most STALL_SECONDS); any method
  /no-answer             reads the request and closes without answering
Every request line is appended to DIR/log.
"""

import argparse
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

STALL_SECONDS = 60


def pattern(n):
    return bytes(i % 251 for i in range(n))


class Handler(socketserver.StreamRequestHandler):
    def setup(self):
        if self.server.tls is not None:
            self.request.settimeout(10)
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
            self.request.settimeout(None)
        super().setup()

    def read_request(self):
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            line = self.rfile.readline()
            if not line:
                return None, None, None, None
            head += line
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                key, value = line.split(":", 1)
                headers[key.strip().lower()] = value.strip()
        length = int(headers.get("content-length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        return method, target, head, body

    def send(self, status, body, content_type="application/octet-stream", extra=()):
        head = f"HTTP/1.1 {status} X\r\nContent-Type: {content_type}\r\n"
        head += f"Content-Length: {len(body)}\r\nConnection: close\r\n"
        for line in extra:
            head += line + "\r\n"
        self.wfile.write(head.encode() + b"\r\n" + body)
        self.wfile.flush()

    def send_head(self, status, fields):
        head = f"HTTP/1.1 {status} X\r\n" + "".join(f + "\r\n" for f in fields) + "\r\n"
        self.wfile.write(head.encode())
        self.wfile.flush()

    def control_file(self, name, default=b""):
        try:
            with open(os.path.join(self.server.dir, name), "rb") as f:
                return f.read()
        except OSError:
            return default

    def handle(self):
        try:
            self.serve()
        except (OSError, ssl.SSLError, ValueError):
            pass

    def serve(self):
        method, target, head, body = self.read_request()
        if method is None:
            return
        with open(os.path.join(self.server.dir, "log"), "a") as log:
            log.write(f"{method} {target}\n")
        url = urllib.parse.urlsplit(target)
        parts = url.path.strip("/").split("/")
        query = urllib.parse.parse_qs(url.query)
        route = parts[0]

        if url.path == "/api/updates":
            with open(os.path.join(self.server.dir, "last_request"), "wb") as f:
                f.write(head + body)
            status = int(self.control_file("answer_status", b"200"))
            form = urllib.parse.parse_qs(body.rstrip(b"\0").decode("latin-1"))
            key = form.get("app_key", [""])[0]
            answer = self.control_file("answer-" + key, None)
            if answer is None:
                answer = self.control_file("answer", b"{}")
            self.send(status, answer, "application/json")
        elif route == "echo":
            self.send(200, head + body)
        elif route == "empty":
            self.send(200, b"")
        elif route == "status":
            self.send(int(parts[1]), b"<html><body>Not here</body></html>", "text/html")
        elif route == "file":
            self.send(200, pattern(int(parts[1])))
        elif route == "html-file":
            self.send(200, b"<html><body>Please log in</body></html>", "text/html; charset=utf-8")
        elif route == "chunked":
            self.send_head(200, ["Content-Type: application/octet-stream",
                                 "Transfer-Encoding: chunked", "Connection: close"])
            data = pattern(int(parts[1]))
            for start in range(0, len(data), 4096):
                piece = data[start:start + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif route == "close-early":
            n = int(parts[1])
            self.send_head(200, ["Content-Type: application/octet-stream",
                                 f"Content-Length: {n}", "Connection: close"])
            self.wfile.write(pattern(n // 2))
        elif route == "redirect":
            self.send(int(parts[1]), b"moved", "text/plain", [f"Location: {query['to'][0]}"])
        elif route == "trickle":
            n, ms = int(parts[1]), int(parts[2])
            self.send_head(200, ["Content-Type: application/octet-stream",
                                 f"Content-Length: {n}", "Connection: close"])
            data = pattern(n)
            step = max(1, n // 10)
            for start in range(0, n, step):
                self.wfile.write(data[start:start + step])
                self.wfile.flush()
                time.sleep(ms / 1000.0)
        elif route == "drip":
            ms, step = int(parts[1]), int(parts[2])
            self.send_head(200, ["Content-Type: application/json",
                                 "Content-Length: 100000000", "Connection: close"])
            end = time.monotonic() + STALL_SECONDS
            try:
                while time.monotonic() < end:
                    self.wfile.write(b" " * step)
                    self.wfile.flush()
                    time.sleep(ms / 1000.0)
            except OSError:
                pass  # the client gave up: what the tests want
        elif route == "stall":
            self.send_head(200, ["Content-Type: application/octet-stream",
                                 "Content-Length: 1000", "Connection: close"])
            time.sleep(STALL_SECONDS)
        elif route == "no-answer":
            return
        else:
            self.send(404, b"<html>unknown</html>", "text/html")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.dir = args.dir
    server.tls = None
    if args.tls:
        server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls.load_cert_chain(args.tls[0], args.tls[1])
    print(server.server_address[1], flush=True)
    # Ends when the test closes our standard input (or dies).
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
