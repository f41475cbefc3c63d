#!/usr/bin/env python3
"""A small HTTPS file server for tests, on 127.0.0.1 only.

Serves the files of --dir:
  /files/NAME       the file with Content-Length
  /chunked/NAME     the file in chunks (Transfer-Encoding: chunked)
  /slow/NAME        the file with Content-Length, 16 KiB every 50 ms
  /truncate/NAME    the headers, half the body, then the connection closes
                    without close_notify
  /closenotify/NAME the file, then close_notify and the connection closes
  /hold/NAME        the file with Content-Length: the first half at once, the
                    rest once the file NAME.release exists in --dir
  /holdchunked/NAME the same in chunks (Transfer-Encoding: chunked)
anything else answers 404. --make NAME:SIZE first writes SIZE random bytes
into NAME (when it does not exist with that size).

Prints "PORT <n>" on standard output once it listens (and writes the port
to --port-file, the process id to --pid-file), and exits after --lifetime
seconds at the latest.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time

# The shared module is imported from this folder; the source tree gets no
# compiled copy of it.
sys.dont_write_bytecode = True
from tls_http_server import TlsHttpServer, server_context  # noqa: E402

CHUNK = 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("https_server: " + (fmt % args) + "\n")

    def _file(self, name):
        if "/" in name or name.startswith("."):
            return None
        path = os.path.join(self.server.root, name)
        return path if os.path.isfile(path) else None

    def _send_piece(self, data, chunked):
        if chunked:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        else:
            self.wfile.write(data)
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.split("?", 1)[0].split("/")
        kind = parts[1] if len(parts) == 3 else ""
        path = self._file(parts[2]) if len(parts) == 3 else None
        kinds = ("files", "chunked", "slow", "truncate", "closenotify", "hold", "holdchunked")
        if kind not in kinds or path is None:
            body = b"not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        size = os.path.getsize(path)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if kind in ("chunked", "holdchunked"):
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        if kind in ("truncate", "closenotify"):
            self.send_header("Connection", "close")
        self.end_headers()
        with open(path, "rb") as f:
            if kind == "chunked":
                while True:
                    data = f.read(CHUNK)
                    if not data:
                        break
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
                self.wfile.write(b"0\r\n\r\n")
            elif kind in ("hold", "holdchunked"):
                data = f.read()
                half = len(data) // 2
                self._send_piece(data[:half], kind == "holdchunked")
                release = path + ".release"
                while not os.path.exists(release):
                    time.sleep(0.02)
                self._send_piece(data[half:], kind == "holdchunked")
                if kind == "holdchunked":
                    self.wfile.write(b"0\r\n\r\n")
            elif kind == "slow":
                while True:
                    data = f.read(16384)
                    if not data:
                        break
                    self.wfile.write(data)
                    self.wfile.flush()
                    time.sleep(0.05)
            elif kind == "truncate":
                self.wfile.write(f.read(size // 2))
                self.wfile.flush()
                # Closing the socket itself sends no close_notify.
                self.connection.shutdown(2)
                self.close_connection = True
            else:
                while True:
                    data = f.read(1 << 20)
                    if not data:
                        break
                    self.wfile.write(data)
        if kind == "closenotify":
            self.wfile.flush()
            try:
                self.connection.unwrap()
            except (OSError, ssl.SSLError):
                pass
            self.close_connection = True


def make_file(root, entry):
    name, size = entry.rsplit(":", 1)
    size = int(size)
    path = os.path.join(root, name)
    if os.path.isfile(path) and os.path.getsize(path) == size:
        return
    tmp = path + ".tmp%d" % os.getpid()
    with open(tmp, "wb") as f:
        left = size
        while left > 0:
            n = min(left, 1 << 20)
            f.write(os.urandom(n))
            left -= n
    os.replace(tmp, path)


def write_atomic(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--chain", help="intermediates sent after the certificate")
    p.add_argument("--ciphers", help="OpenSSL cipher list (TLS 1.2)")
    p.add_argument("--make", action="append", default=[])
    p.add_argument("--port-file")
    p.add_argument("--pid-file")
    p.add_argument("--lifetime", type=float, default=600)
    p.add_argument("--verbose", action="store_true")
    a = p.parse_args()

    os.makedirs(a.dir, exist_ok=True)
    for entry in a.make:
        make_file(a.dir, entry)

    ctx = server_context(a.cert, a.key, a.chain, os.path.join(a.dir, ".server-chain.pem"))
    if a.ciphers:
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2
        ctx.set_ciphers(a.ciphers)

    server = TlsHttpServer(("127.0.0.1", 0), Handler)
    server.context = ctx
    server.name = "https_server"
    server.root = a.dir
    server.verbose = a.verbose
    port = server.server_address[1]
    if a.pid_file:
        write_atomic(a.pid_file, "%d\n" % os.getpid())
    if a.port_file:
        write_atomic(a.port_file, "%d\n" % port)
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()

    # Bounded lifetime: nothing a test starts outlives it for long.
    timer = threading.Timer(a.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
