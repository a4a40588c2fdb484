#!/usr/bin/env python3
"""A local HTTPS service for tests: plays the sign-in endpoints and serves static pages.

It listens on 127.0.0.1 only, on the port --port names or else one the system picks, and prints its origin
("https://127.0.0.1:PORT") as the first line of standard output. It ends when its standard input
reaches end of file (the test that started it went away) or on SIGTERM.

Answers are scripted through a JSON file (--script) that the test rewrites whenever it wants:

  {"generation": 3,
   "answers": {"/api/sso/ticket": [{"status": 200, "body": "{\\"ticket\\": \\"...\\"}"}, ...]}}

Each request to a scripted path takes the next answer of its list; the last one repeats. A new
"generation" starts every list again. An answer may carry:
  status         the status code (default 200)
  headers        extra reply headers, name to value (Content-Type defaults to application/json)
  body           the body text (default empty)
  head_delay_ms  wait this long before the status line; a long wait is a head that never comes
  stall_after    send only this many body bytes, then wait stall_ms before the rest
  stall_ms       see stall_after
  endless        no Content-Length: the body, then spaces without end until the client hangs up
Paths without a script are served from --pages (GET and HEAD), else answered 404.

Every request is appended to --record as one JSON line before it is answered:
  {"method": "POST", "path": "/api/sso/ticket", "headers": [["Host", "..."], ...], "body": "..."}
The body is decoded as UTF-8 with U+FFFD for invalid bytes; "body_hex" holds the exact bytes.

--make-certs DIR writes a throw-away CA (ca.pem) and a certificate for IP 127.0.0.1
(server.pem, server.key) into DIR with the openssl program and exits; the service then takes
--cert and --key.
"""

import argparse
import http.server
import json
import mimetypes
import os
import pathlib
import ssl
import subprocess
import sys
import threading
import time


def make_certs(folder):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)

    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Orvik test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    (folder / "server.ext").write_text(
        "subjectAltName=IP:127.0.0.1\n"
        "basicConstraints=CA:FALSE\n"
        "keyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Script:
    """The scripted answers, read afresh from the file on every request."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.generation = None
        self.taken = {}

    def next_answer(self, request_path):
        if not self.path:
            return None
        try:
            script = json.loads(pathlib.Path(self.path).read_text())
        except (OSError, ValueError):
            return None
        answers = script.get("answers", {}).get(request_path)
        if not answers:
            return None
        with self.lock:
            if script.get("generation") != self.generation:
                self.generation = script.get("generation")
                self.taken = {}
            index = self.taken.get(request_path, 0)
            self.taken[request_path] = index + 1
        return answers[min(index, len(answers) - 1)]


class Recorder:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def record(self, entry):
        if not self.path:
            return
        line = json.dumps(entry, ensure_ascii=False) + "\n"
        with self.lock, open(self.path, "a", encoding="utf-8") as out:
            out.write(line)
            out.flush()


def make_handler(script, recorder, pages):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            path = self.path.split("?", 1)[0]
            recorder.record({
                "method": self.command,
                "path": self.path,
                "headers": [[name, value] for name, value in self.headers.items()],
                "body": body.decode("utf-8", errors="replace"),
                "body_hex": body.hex(),
            })
            answer = script.next_answer(path)
            if answer is not None:
                self.answer_scripted(answer)
            else:
                self.answer_page(path)

        def answer_scripted(self, answer):
            time.sleep(answer.get("head_delay_ms", 0) / 1000)
            body = answer.get("body", "").encode("utf-8")
            self.send_response(answer.get("status", 200))
            headers = {"Content-Type": "application/json", **answer.get("headers", {})}
            for name, value in headers.items():
                self.send_header(name, value)
            if answer.get("endless"):
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                self.wfile.write(body)
                filler = b" " * 65536
                while True:
                    self.wfile.write(filler)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            stall_after = answer.get("stall_after")
            if stall_after is not None:
                self.wfile.write(body[:stall_after])
                self.wfile.flush()
                time.sleep(answer.get("stall_ms", 0) / 1000)
                body = body[stall_after:]
            self.wfile.write(body)

        def answer_page(self, path):
            file = None
            if pages and self.command in ("GET", "HEAD"):
                root = pathlib.Path(pages).resolve()
                candidate = (root / path.lstrip("/")).resolve()
                if candidate.is_dir():
                    candidate = candidate / "index.html"
                if candidate.is_file() and (candidate == root or root in candidate.parents):
                    file = candidate
            if file is None:
                body = b"not found"
                self.send_response(404)
                self.send_header("Content-Type", "text/plain")
            else:
                body = file.read_bytes()
                self.send_response(200)
                self.send_header("Content-Type",
                                 mimetypes.guess_type(file.name)[0] or "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def handle_one_request(self):
            try:
                super().handle_one_request()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, TimeoutError):
                self.close_connection = True

        do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = handle_any

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, handler, context, port=0):
        self.context = context
        super().__init__(("127.0.0.1", port), handler)

    def get_request(self):
        sock, address = super().get_request()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass


def end_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make-certs", metavar="DIR")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--script", help="JSON file of scripted answers")
    parser.add_argument("--record", help="JSONL file that receives every request")
    parser.add_argument("--pages", help="folder of static pages")
    parser.add_argument("--origin-file", help="also write the origin to this file")
    parser.add_argument("--port", type=int, default=0,
                        help="listen on this port (a program built for a fixed origin); default: any")
    args = parser.parse_args()

    if args.make_certs:
        make_certs(args.make_certs)
        return
    if not args.cert or not args.key:
        parser.error("--cert and --key are required")

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(make_handler(Script(args.script), Recorder(args.record), args.pages), context, args.port)
    origin = "https://127.0.0.1:%d" % server.server_address[1]
    if args.origin_file:
        pathlib.Path(args.origin_file).write_text(origin + "\n")
    print(origin, flush=True)
    threading.Thread(target=end_when_stdin_closes, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
