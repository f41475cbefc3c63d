#!/usr/bin/env python3
"""A scriptable stand-in for the hosted service, for tests, on 127.0.0.1 only.

Listens with TLS on --nodes ports (node 0, 1, ...) at once and answers each
request from a JSON script, logging every request to --log.

Script (--script, a JSON file; re-read whenever the file changes, which
also starts every answer list again):
  {"routes": [
     {"node": 1, "method": "POST", "path": "/authentication/1.1/tickets/redeem",
      "answers": [ANSWER, ANSWER, ...]},
     ...],
   "default": ANSWER}
A route matches when each of "node", "method" and "path" it names equals
the request's ("path" is compared with the whole target, then with the
target without its query; "prefix" matches the start of the target;
"body_json" is an object whose every member the request's JSON body holds
with an equal value, such as {"ticket": "S1"}). The first matching route
answers with its next answer; the last answer of a list repeats. No match:
"default", else 404 with an error document.

ANSWER:
  {"status": 200,                       # default 200
   "headers": {"Retry-After": "2"},      # added in order; a null value
                                         # leaves out a header sent by
                                         # default ("Date", "Content-Type")
   "json": {...}                         # body: JSON text, Content-Type
                                         # application/json
   | "text": "..."                       # body: UTF-8 text
   | "base64": "..."                     # body: bytes
   | "file": "/path",                    # body: the file's bytes
   "chunked": true,                      # chunked instead of Content-Length
   "delay": 0.5,                         # seconds to wait before answering
   "action": "hang" | "close"}           # hang: read the request, never
                                         # answer; close: close without
                                         # answering
Texts in header values and bodies may name the nodes: "{port0}" becomes
node 0's port, "{base1}" "https://127.0.0.1:<port of node 1>"; and echo the
request's query: "{query:state}" becomes the value of its parameter "state"
as it was sent (still escaped; characters outside letters, digits and
"-._~%" are dropped, empty when there is none), as in a sign-in portal's
redirect {"status": 302, "headers": {"Location":
"app://install?state={query:state}&server=S1"}}. An error document is
{"errors": [{"code": "...", "field": "..."}]} as "json".

Log (--log): one JSON object per line, written before the answer:
  {"seq": n, "node": i, "port": p, "method": "GET", "target": "/a?b",
   "path": "/a", "headers": [[name, value], ...], "body_b64": "...",
   "client_cert": "<subject CN>" or null, "client_cert_pem": "..." or null}
Secrets stay out of it: for each --redact NAME, the value of a query
parameter NAME in "target" and of a member NAME of a JSON object body is
logged as "<sha256:" and the first 16 hex digits of its SHA-256 digest ">"
(the body is then the JSON text of the object so changed), and the header
"Authorization" as "<redacted>". Tests compare with redacted("S1").
With --seen FILE, the raw value of each such query parameter and body
member is appended to FILE as "NAME VALUE" a line (the file made private):
for tests that look for the values the client chose, such as a sign-in
state, in other files.

Prints "PORTS <p0> <p1> ..." on standard output once every node listens
(also written to --port-file), and exits after --lifetime seconds at the
latest.
"""
import argparse
import base64
import hashlib
import http.server
import json
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse

# The shared module is imported from this folder; the source tree gets no
# compiled copy of it.
sys.dont_write_bytecode = True
from tls_http_server import TlsHttpServer, server_context  # noqa: E402


class Script:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.data = {}
        self.used = {}

    def _reload(self):
        try:
            st = os.stat(self.path)
            stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
        except OSError:
            stamp = None
        if stamp == self.stamp:
            return
        self.stamp = stamp
        self.used = {}
        self.data = {}
        if stamp is not None:
            with open(self.path) as f:
                text = f.read()
            self.data = json.loads(text) if text.strip() else {}

    def answer(self, node, method, target, body=b""):
        path = target.split("?", 1)[0]
        with self.lock:
            self._reload()
            for index, route in enumerate(self.data.get("routes", [])):
                if "node" in route and route["node"] != node:
                    continue
                if "method" in route and route["method"] != method:
                    continue
                if "path" in route and route["path"] not in (target, path):
                    continue
                if "prefix" in route and not target.startswith(route["prefix"]):
                    continue
                if "body_json" in route and not json_matches(body, route["body_json"]):
                    continue
                answers = route.get("answers") or [{}]
                n = self.used.get(index, 0)
                self.used[index] = n + 1
                return answers[min(n, len(answers) - 1)]
            if "default" in self.data:
                return self.data["default"]
        return {"status": 404, "json": {"errors": [{"code": "NoScript", "field": target}]}}


def json_matches(body, wanted):
    try:
        value = json.loads(body.decode("utf-8"))
    except ValueError:
        return False
    return isinstance(value, dict) and all(
        name in value and value[name] == expected for name, expected in wanted.items())


def redacted(value):
    return "<sha256:%s>" % hashlib.sha256(value.encode("utf-8")).hexdigest()[:16]


def redact_target(target, names):
    if "?" not in target or not names:
        return target
    path, query = target.split("?", 1)
    items = []
    for item in re.split("([&;])", query):
        name, eq, value = item.partition("=")
        if eq and urllib.parse.unquote(name) in names:
            item = name + "=" + redacted(urllib.parse.unquote(value))
        items.append(item)
    return path + "?" + "".join(items)


def redact_body(body, names):
    if not names:
        return body
    try:
        value = json.loads(body.decode("utf-8"))
    except ValueError:
        return body
    if not isinstance(value, dict) or not any(name in value for name in names):
        return body
    for name in names:
        if name in value:
            value[name] = redacted(json.dumps(value[name]) if not isinstance(value[name], str)
                                   else value[name])
    return json.dumps(value).encode()


def query_value(target, name):
    if "?" not in target:
        return ""
    for item in re.split("[&;]", target.split("?", 1)[1]):
        key, eq, value = item.partition("=")
        if eq and urllib.parse.unquote(key) == name:
            # Safe inside a header or a URI: the value as sent, escapes kept.
            return re.sub(r"[^A-Za-z0-9\-._~%]", "", value)
    return ""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("hosted_service: " + (fmt % args) + "\n")

    def _expand(self, text):
        for i, port in enumerate(self.server.ports):
            text = text.replace("{port%d}" % i, str(port))
            text = text.replace("{base%d}" % i, "https://127.0.0.1:%d" % port)
        return re.sub(r"\{query:([A-Za-z0-9_.\-]+)\}",
                      lambda m: query_value(self.path, m.group(1)), text)

    def _read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _note_seen(self, body):
        seen = self.server.seen
        if not seen or not self.server.redact:
            return
        values = []
        if "?" in self.path:
            for item in re.split("[&;]", self.path.split("?", 1)[1]):
                name, eq, value = item.partition("=")
                name = urllib.parse.unquote(name)
                if eq and name in self.server.redact:
                    values.append((name, urllib.parse.unquote(value)))
        try:
            document = json.loads(body.decode("utf-8")) if body else None
        except ValueError:
            document = None
        if isinstance(document, dict):
            for name in self.server.redact:
                if isinstance(document.get(name), str):
                    values.append((name, document[name]))
        if not values:
            return
        with self.server.log.lock:
            fd = os.open(seen, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
            with os.fdopen(fd, "a") as f:
                for name, value in values:
                    f.write("%s %s\n" % (name, value))

    def _log(self, body):
        cert_pem = None
        cert_name = None
        der = self.connection.getpeercert(binary_form=True)
        if der:
            cert_pem = ssl.DER_cert_to_PEM_cert(der)
            info = self.connection.getpeercert() or {}
            for rdn in info.get("subject", ()):
                for key, value in rdn:
                    if key == "commonName":
                        cert_name = value
        record = {
            "node": self.server.node,
            "port": self.server.server_address[1],
            "method": self.command,
            "target": redact_target(self.path, self.server.redact),
            "path": self.path.split("?", 1)[0],
            "headers": [[k, "<redacted>" if self.server.redact and k.lower() == "authorization"
                         else v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(redact_body(body, self.server.redact)).decode("ascii"),
            "client_cert": cert_name,
            "client_cert_pem": cert_pem,
        }
        log = self.server.log
        with log.lock:
            log.seq += 1
            record["seq"] = log.seq
            log.file.write(json.dumps(record) + "\n")
            log.file.flush()

    def _handle(self):
        body = self._read_body()
        self._note_seen(body)
        self._log(body)
        answer = self.server.script.answer(self.server.node, self.command, self.path, body)
        if answer.get("delay"):
            time.sleep(float(answer["delay"]))
        action = answer.get("action")
        if action == "hang":
            # Holds the connection until the client gives up or the server ends.
            while self.rfile.read(1):
                pass
            self.close_connection = True
            return
        if action == "close":
            self.connection.shutdown(2)
            self.close_connection = True
            return
        content_type = None
        if "json" in answer:
            data = self._expand(json.dumps(answer["json"])).encode()
            content_type = "application/json"
        elif "text" in answer:
            data = self._expand(answer["text"]).encode()
            content_type = "text/plain; charset=utf-8"
        elif "base64" in answer:
            data = base64.b64decode(answer["base64"])
            content_type = "application/octet-stream"
        elif "file" in answer:
            with open(answer["file"], "rb") as f:
                data = f.read()
            content_type = "application/octet-stream"
        else:
            data = b""
        status = int(answer.get("status", 200))
        headers = [("Date", self.date_time_string())]
        if content_type:
            headers.append(("Content-Type", content_type))
        for name, value in (answer.get("headers") or {}).items():
            headers = [(k, v) for k, v in headers if k.lower() != name.lower()]
            if value is not None:
                headers.append((name, self._expand(str(value))))
        chunked = bool(answer.get("chunked"))
        headers.append(("Transfer-Encoding", "chunked") if chunked else
                       ("Content-Length", str(len(data))))
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD" or status in (204, 304) or 100 <= status < 200:
            return
        if chunked:
            if data:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = _handle


class Log:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.seq = 0
        self.file = open(path, "a")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--chain", help="intermediates sent after the certificate")
    p.add_argument("--client-ca", help="asks for a client certificate issued under this CA")
    p.add_argument("--script", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--nodes", type=int, default=1)
    p.add_argument("--port-file")
    p.add_argument("--lifetime", type=float, default=300)
    p.add_argument("--verbose", action="store_true")
    p.add_argument("--redact", action="append", default=[],
                   help="a query parameter or JSON body member whose value is a secret")
    p.add_argument("--seen", help="where the raw values of the --redact names go")
    a = p.parse_args()

    ctx = server_context(a.cert, a.key, a.chain, a.log + ".server-chain.pem")
    if a.client_ca:
        ctx.verify_mode = ssl.CERT_OPTIONAL
        ctx.load_verify_locations(a.client_ca)

    script = Script(a.script)
    log = Log(a.log)
    servers = []
    for node in range(a.nodes):
        server = TlsHttpServer(("127.0.0.1", 0), Handler)
        server.context = ctx
        server.name = "hosted_service"
        server.node = node
        server.script = script
        server.log = log
        server.verbose = a.verbose
        server.redact = set(a.redact)
        server.seen = a.seen
        servers.append(server)
    ports = [s.server_address[1] for s in servers]
    for server in servers:
        server.ports = ports
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                         daemon=True).start()
    line = "PORTS " + " ".join(str(port) for port in ports)
    if a.port_file:
        with open(a.port_file + ".tmp", "w") as f:
            f.write(line + "\n")
        os.replace(a.port_file + ".tmp", a.port_file)
    sys.stdout.write(line + "\n")
    sys.stdout.flush()

    # Bounded lifetime: nothing a test starts outlives it for long.
    time.sleep(a.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
