#!/usr/bin/env python3
"""The local HTTPS server of the test runs.

Listens on 127.0.0.1 only: one HTTPS port (the certificate that
scripts/https-fixture.sh made, signed by the test root) and one plain HTTP
port, so that a redirect to http:// has a real target. Both serve the same
paths:

  /bytes/<n>          n bytes of a fixed pattern
  /files/<name>       a file of the fixture's "files" folder (tests publish
                      bodies there; the signed fixture programs lie there too)
  /redirect?to=<url>  302 to the address
  /headers            the request's headers as the body, one per line
  /sites/<site>/<path>
                      a file of the folder "sites/<site>" (a test's own
                      small web site); its options come from the file
                      "<path>.options" beside it (a query text), not from the
                      request, whose path and query are appended to the file
                      "sites/<site>.requests", one line each

Every body path takes these query options, which may be combined:

  status=<code>       answer with this status (the body as usual)
  truncate=<k>        announce the whole length, send k bytes, close
  stall=<k>           send k bytes, then nothing more (for at most 90 s)
  rate=<bytes/s>      send the body at about this rate
  chunked=1           send without a length (chunked transfer coding)
  hold=<n1>,<n2>,...&gate=<name>
                      after n1, n2, ... bytes of the body, wait until the
                      test opens that hold: the file "holds/<name>-1",
                      "holds/<name>-2", ... (HttpsServer::OpenHold), so a test
                      decides when each part of the body may arrive

The server ends by itself after --lifetime seconds, and any single answer
lasts at most 90 seconds, so no request of a test can keep it busy.
"""

import argparse
import http.server
import os
import re
import select
import ssl
import sys
import threading
import time
import urllib.parse

MAX_ANSWER_SECONDS = 90
CHUNK = 16384


def pattern_bytes(n):
    block = bytes(range(256)) * (CHUNK // 256)
    whole, rest = divmod(n, len(block))
    return block * whole + block[:rest]


SITE_NAME = re.compile(r"^[A-Za-z0-9-]+$")
requests_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 30  # a client that sends nothing frees its thread
    files = "."
    sites = "."
    holds = "."

    def setup(self):
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(self.timeout)
            self.request.do_handshake()
        super().setup()

    def log_message(self, fmt, *args):  # quiet: ctest shows the test's own output
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        if path.startswith("/sites/"):
            return self.site(url)
        if path == "/redirect":
            target = query.get("to", "/")
            self.send_response(int(query.get("status", "302")))
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path == "/headers":
            body = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items()).encode("utf-8")
        elif path.startswith("/bytes/"):
            try:
                n = int(path[len("/bytes/"):])
            except ValueError:
                return self.plain(400, b"bad length")
            if n < 0 or n > 2 * 1024 * 1024 * 1024:
                return self.plain(400, b"bad length")
            body = None
            length = n
        elif path.startswith("/files/"):
            name = urllib.parse.unquote(path[len("/files/"):])
            if not name or "/" in name or "\\" in name or name.startswith("."):
                return self.plain(404, b"not found")
            full = os.path.join(self.files, name)
            if not os.path.isfile(full):
                return self.plain(404, b"not found")
            with open(full, "rb") as f:
                body = f.read()
        else:
            return self.plain(404, b"not found")
        if body is not None:
            length = len(body)
        self.answer(query, length, body)

    def site(self, url):
        parts = url.path[len("/sites/"):].split("/")
        site, rest = parts[0], parts[1:]
        if not SITE_NAME.match(site) or not rest or any(not p or p.startswith(".") for p in rest):
            return self.plain(404, b"not found")
        with requests_lock:
            with open(os.path.join(self.sites, site + ".requests"), "a", encoding="utf-8") as log:
                log.write(url.path[len("/sites/" + site):] + ("?" + url.query if url.query else "") + "\n")
        full = os.path.join(self.sites, site, *[urllib.parse.unquote(p) for p in rest])
        if not os.path.isfile(full):
            return self.plain(404, b"not found")
        options = {}
        if os.path.isfile(full + ".options"):
            with open(full + ".options", encoding="utf-8") as f:
                options = dict(urllib.parse.parse_qsl(f.read().strip()))
        with open(full, "rb") as f:
            body = f.read()
        self.answer(options, len(body), body)

    def plain(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self, query, length, body):
        status = int(query.get("status", "200"))
        chunked = query.get("chunked") == "1"
        send_limit = length
        stall = False
        if "truncate" in query:
            send_limit = min(length, int(query["truncate"]))
        if "stall" in query:
            send_limit = min(length, int(query["stall"]))
            stall = True
        rate = int(query.get("rate", "0"))
        holds = []
        if "hold" in query:
            gate = query.get("gate", "")
            if not SITE_NAME.match(gate):
                return self.plain(400, b"bad gate")
            holds = [(int(n), os.path.join(self.holds, "%s-%d" % (gate, i + 1)))
                     for i, n in enumerate(query["hold"].split(","))]

        self.send_response(status)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(length))
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()

        started = time.monotonic()
        sent = 0
        while sent < send_limit:
            if time.monotonic() - started > MAX_ANSWER_SECONDS:
                break
            if holds and sent == holds[0][0]:
                if not self.wait_for_hold(holds[0][1], started + MAX_ANSWER_SECONDS):
                    break
                holds.pop(0)
                continue
            step = min(CHUNK, send_limit - sent)
            if rate > 0:
                step = min(step, max(1, rate // 10))
            if holds and sent < holds[0][0]:
                step = min(step, holds[0][0] - sent)
            piece = body[sent:sent + step] if body is not None else pattern_bytes(sent + step)[sent:]
            self.send_piece(piece, chunked)
            sent += step
            if rate > 0:
                due = started + sent / rate
                pause = due - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
        if stall:
            self.wfile.flush()
            deadline = started + MAX_ANSWER_SECONDS
            while time.monotonic() < deadline and not self.client_gone():
                pass
            self.close_connection = True
            return
        if sent < length:
            self.close_connection = True
            return
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def wait_for_hold(self, opened, deadline):
        # The bytes before the hold are on their way before the wait begins.
        self.wfile.flush()
        while not os.path.exists(opened):
            if time.monotonic() >= deadline or self.client_gone():
                return False
        return True

    def client_gone(self):
        # Waits up to 0.2 s; a client that closed its end makes the socket
        # readable with nothing to read.
        readable, _, _ = select.select([self.connection], [], [], 0.2)
        if not readable:
            return False
        try:
            return not self.connection.recv(1)
        except (OSError, ssl.SSLError):
            return True

    def send_piece(self, piece, chunked):
        if chunked:
            self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
        else:
            self.wfile.write(piece)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that went away mid-answer is normal here


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="the fixture folder")
    parser.add_argument("--lifetime", type=int, default=3600)
    args = parser.parse_args()

    Handler.files = os.path.join(args.dir, "files")
    Handler.sites = os.path.join(args.dir, "sites")
    Handler.holds = os.path.join(args.dir, "holds")
    os.makedirs(Handler.sites, exist_ok=True)
    os.makedirs(Handler.holds, exist_ok=True)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key"))
    # The handshake runs on the answering thread, so a client that never
    # completes it cannot hold up the others.
    secure.socket = context.wrap_socket(secure.socket, server_side=True, do_handshake_on_connect=False)
    plain = Server(("127.0.0.1", 0), Handler)

    for server in (secure, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    # The ports last, each written whole: the start script waits for them.
    for name, server in (("http-port", plain), ("https-port", secure)):
        tmp = os.path.join(args.dir, name + ".tmp")
        with open(tmp, "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(tmp, os.path.join(args.dir, name))

    time.sleep(args.lifetime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
