#!/usr/bin/env python3
"""An HTTPS file server on 127.0.0.1 for update tests, benchmarks and end-to-end runs.

Usage: https_server.py <files dir> <cert.pem> <key.pem> [port]
Prints the port it listens on as its first line, then serves until terminated.

Paths:
  /files/<name>          the file with its length
  /nolength/<name>       the file without a length, ended by closing the connection
  /short/<name>          announces the file's length, sends half of it, closes
  /slow/<name>           the file with its length, 256 KiB every 50 ms
  /status/<code>         that status with a short body
  /redirect/<path>       302 to https://127.0.0.1:<port>/<path>
  /redirect-http/<path>  302 to http://127.0.0.1:<port>/<path>
HEAD is answered like GET without the body.
"""
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FILES, CERT, KEY = sys.argv[1], sys.argv[2], sys.argv[3]
PORT = int(sys.argv[4]) if len(sys.argv) > 4 else 0
CHUNK = 1 << 20


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_GET(self):
        self.handle_request(send_body=True)

    def file_path(self, name):
        path = os.path.realpath(os.path.join(FILES, name))
        if not path.startswith(os.path.realpath(FILES) + os.sep) or not os.path.isfile(path):
            return None
        return path

    def reply(self, status, body=b"", headers=(), length=True, send_body=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def stream(self, path, announce, send, send_body, pause=0.0):
        size = os.path.getsize(path)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announce:
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if not send_body:
            return
        left = size if send is None else send
        with open(path, "rb") as f:
            chunk = (256 << 10) if pause else CHUNK
            while left > 0:
                data = f.read(min(chunk, left))
                if not data:
                    break
                self.wfile.write(data)
                left -= len(data)
                if pause:
                    time.sleep(pause)
        if send is not None:
            self.close_connection = True

    def handle_request(self, send_body):
        kind, _, rest = self.path.lstrip("/").partition("/")
        port = self.server.server_address[1]
        if kind in ("files", "nolength", "short", "slow"):
            path = self.file_path(rest)
            if path is None:
                return self.reply(404, b"not found", send_body=send_body)
            if kind == "files":
                return self.stream(path, True, None, send_body)
            if kind == "slow":
                return self.stream(path, True, None, send_body, pause=0.05)
            if kind == "nolength":
                return self.stream(path, False, None, send_body)
            return self.stream(path, True, os.path.getsize(path) // 2, send_body)
        if kind == "status":
            return self.reply(int(rest), b"status " + rest.encode(), send_body=send_body)
        if kind == "redirect":
            return self.reply(302, headers=[("Location", f"https://127.0.0.1:{port}/{rest}")],
                              send_body=send_body)
        if kind == "redirect-http":
            return self.reply(302, headers=[("Location", f"http://127.0.0.1:{port}/{rest}")],
                              send_body=send_body)
        return self.reply(404, b"not found", send_body=send_body)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
