#!/usr/bin/env python3
"""The component download server of the end-to-end stage: HTTPS on
127.0.0.1 with a certificate of the test CA.

A GET of /NAME/REST answers the file REST of the variant folder --dir/NAME
(a plain file below it; no "..", no hidden names), with Content-Length;
anything else answers 404. Two prefixes change how a file comes:
  /hold/NAME/REST   the first half at once, the rest once the file
                    --dir/release/<last part of REST> exists; while
                    --dir/release/<last part>.tail exists, the rest but its
                    last byte, which follows once <last part>.end exists
  /slow/NAME/REST   16 KiB every 50 ms
Where REST is no file but REST.location is one, the answer is 307 with its
text as the "Location", in which "{port}" is the server's port, "{query}"
the request's query and "{userinfo}" the user and password of its Basic
"Authorization" ("<user>:<password>", escaped for an address): the
redirect carries the secrets the request brought, and no file holds them.
Every request is appended to --log as "GET <path> <status>", followed by
" ?<query>" with each value written as "<redacted>" when it has a query:
the stage plants secrets there.

Prints "PORT <n>" on standard output once it listens and exits after
--lifetime seconds at the latest.
"""
import argparse
import base64
import http.server
import os
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "testsupport"))
from tls_http_server import TlsHttpServer, server_context  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _record(self, status):
        path, _, query = self.path.partition("?")
        if query:
            names = [item.split("=", 1)[0] for item in query.split("&")]
            query = " ?" + "&".join(name + "=<redacted>" for name in names)
        with self.server.log_lock:
            with open(self.server.log, "a") as f:
                f.write("GET %s %d%s\n" % (path, status, query))

    def _userinfo(self):
        scheme, _, value = self.headers.get("Authorization", "").partition(" ")
        if scheme.lower() != "basic":
            return ""
        try:
            user, _, password = base64.b64decode(value).decode("utf-8").partition(":")
        except ValueError:
            return ""
        return urllib.parse.quote(user, safe="") + ":" + urllib.parse.quote(password, safe="")

    def _find(self, parts):
        if len(parts) < 2 or any(p in ("", ".", "..") or p.startswith(".") for p in parts):
            return None
        path = os.path.join(self.server.root, *parts)
        return path if os.path.isfile(path) and not os.path.islink(path) else None

    def do_GET(self):
        parts = self.path.split("?", 1)[0].split("/")[1:]
        mode = parts[0] if parts and parts[0] in ("hold", "slow") else ""
        if mode:
            parts = parts[1:]
        path = self._find(parts)
        location = self._find(parts[:-1] + [parts[-1] + ".location"]) if path is None and parts else None
        if location is not None:
            self._record(307)
            with open(location) as f:
                target = f.read().strip()
            target = target.replace("{port}", str(self.server.server_address[1]))
            target = target.replace("{query}", self.path.partition("?")[2])
            target = target.replace("{userinfo}", self._userinfo())
            body = b"moved\n"
            self.send_response(307)
            self.send_header("Location", target)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path is None:
            self._record(404)
            body = b"not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        self._record(200)
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "hold":
            half = len(data) // 2
            self.wfile.write(data[:half])
            self.wfile.flush()
            release = os.path.join(self.server.root, "release", parts[-1])
            while not os.path.exists(release):
                time.sleep(0.02)
            if os.path.exists(release + ".tail"):
                self.wfile.write(data[half:-1])
                self.wfile.flush()
                while not os.path.exists(release + ".end"):
                    time.sleep(0.02)
                data = data[-1:]
                half = 0
            self.wfile.write(data[half:])
        elif mode == "slow":
            for start in range(0, len(data), 16384):
                self.wfile.write(data[start:start + 16384])
                self.wfile.flush()
                time.sleep(0.05)
        else:
            self.wfile.write(data)
        self.wfile.flush()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--chain", help="intermediates sent after the certificate")
    p.add_argument("--log", required=True)
    p.add_argument("--lifetime", type=float, default=600)
    a = p.parse_args()

    ctx = server_context(a.cert, a.key, a.chain, os.path.join(a.dir, ".server-chain.pem"))
    server = TlsHttpServer(("127.0.0.1", 0), Handler)
    server.context = ctx
    server.name = "download_server"
    server.root = a.dir
    server.log = a.log
    server.log_lock = threading.Lock()
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    timer = threading.Timer(a.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.2)


if __name__ == "__main__":
    main()
