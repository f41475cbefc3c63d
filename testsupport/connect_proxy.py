#!/usr/bin/env python3
"""A small HTTP CONNECT proxy for tests, on 127.0.0.1.

Answers the CONNECT requests it receives, in arrival order, with the
statuses listed in --answers-file (a comma-separated list such as
"407,200" on its second line; when the list is used up, every further
request gets a 502). The file is read at each request: a new number on its
first line starts its list again, so that one proxy serves the cases of a
table one after the other:
  200  "Connection established", then relays bytes both ways (targets on
       the loopback interface only);
  407  Basic authorisation demanded, with a short body; the connection
       stays open for the next request;
  other statuses are sent with an empty body and the connection is closed.

Every request header block is appended to --log as received, except that
the value of "Proxy-Authorization" is replaced by "(valid)" or "(invalid)"
after comparing it with --credentials ("user:password"), so that no secret
reaches the log. Prints "PORT <n>" on standard output once it listens and
exits after --lifetime seconds.
"""

import argparse
import base64
import os
import socket
import sys
import threading

LOOPBACK = ("127.0.0.1", "localhost", "::1")


class Proxy:
    def __init__(self, answers_path, credentials, log_path):
        self.answers_path = answers_path
        self.generation = None
        self.answers = []
        self.expected = "Basic " + base64.b64encode(credentials.encode()).decode()
        self.log_path = log_path
        self.lock = threading.Lock()

    def next_answer(self):
        with self.lock:
            try:
                with open(self.answers_path) as f:
                    generation, _, listed = f.read().partition("\n")
            except OSError:
                generation, listed = None, ""
            if generation != self.generation:
                self.generation = generation
                self.answers = [int(x) for x in listed.strip().split(",") if x]
            return self.answers.pop(0) if self.answers else 502

    def log(self, text):
        with self.lock:
            with open(self.log_path, "a") as f:
                f.write(text)

    def loggable(self, block):
        lines = []
        for line in block.split("\r\n"):
            name, sep, value = line.partition(":")
            if sep and name.strip().lower() == "proxy-authorization":
                ok = value.strip() == self.expected
                line = "%s: %s" % (name, "(valid)" if ok else "(invalid)")
            lines.append(line)
        return "\r\n".join(lines)

    def serve(self, conn):
        try:
            buf = b""
            while True:
                while b"\r\n\r\n" not in buf:
                    data = conn.recv(4096)
                    if not data or len(buf) > 65536:
                        return
                    buf += data
                head, _, buf = buf.partition(b"\r\n\r\n")
                block = head.decode("latin-1")
                self.log(self.loggable(block) + "\r\n\r\n")
                status = self.next_answer()
                if status == 200:
                    self.tunnel(conn, block.split(" ")[1] if " " in block else "", buf)
                    return
                if status == 407:
                    body = b"denied"
                    conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 b"Proxy-Authenticate: Basic realm=\"test\"\r\n"
                                 b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
                    continue
                conn.sendall(b"HTTP/1.1 %d Refused\r\nContent-Length: 0\r\n\r\n" % status)
                return
        finally:
            conn.close()

    def tunnel(self, conn, target, pending):
        host, _, port = target.rpartition(":")
        host = host.strip("[]")
        if host not in LOOPBACK or not port.isdigit():
            conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            upstream = socket.create_connection((host, int(port)), timeout=30)
        except OSError:
            conn.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if pending:
            upstream.sendall(pending)
        counts = {}

        def pump(src, dst, key):
            n = 0
            try:
                while True:
                    data = src.recv(65536)
                    if not data:
                        break
                    dst.sendall(data)
                    n += len(data)
            except OSError:
                pass
            counts[key] = n
            for s in (src, dst):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        up = threading.Thread(target=pump, args=(conn, upstream, "up"), daemon=True)
        up.start()
        pump(upstream, conn, "down")
        up.join()
        upstream.close()
        self.log("TUNNEL %s closed: %d bytes up, %d bytes down\n"
                 % (target, counts.get("up", 0), counts.get("down", 0)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--answers-file", required=True)
    p.add_argument("--credentials", default="user:password")
    p.add_argument("--log", required=True)
    p.add_argument("--lifetime", type=float, default=120)
    a = p.parse_args()
    proxy = Proxy(a.answers_file, a.credentials, a.log)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    # Bounded lifetime: nothing a test starts outlives it for long.
    timer = threading.Timer(a.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    sys.stdout.write("PORT %d\n" % listener.getsockname()[1])
    sys.stdout.flush()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=proxy.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
