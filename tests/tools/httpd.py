#!/usr/bin/env python3
"""Test HTTP server on 127.0.0.1 (a free port) serving one folder.

Prints "READY PORT", then "REQUEST METHOD PATH STATUS" for each request.
Ends when its standard input closes, after 60 s or after 1,000 requests.
  /slow/P    nothing for 500 ms, then P in 10 parts 200 ms apart
  /cut/P     P's Content-Length, half its bytes, then the connection closes
  /moved/P   302 to /P
  /away/ftp  302 to ftp://127.0.0.1/x     /away/file  302 to file:///etc/passwd
  /loop      302 to itself
  /gone/P    410
  no file    404
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
MAX_REQUESTS = 1000
LIFETIME = 60.0
lock = threading.Lock()
count = 0


def stop_later(server, delay):
    timer = threading.Timer(delay, server.shutdown)
    timer.daemon = True
    timer.start()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, status):
        global count
        with lock:
            count += 1
            print("REQUEST %s %s %d" % (self.command, self.path, status), flush=True)
            if count >= MAX_REQUESTS:
                stop_later(self.server, 0)

    def redirect(self, where):
        self.note(302)
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def body_of(self, path):
        local = os.path.normpath(os.path.join(ROOT, urllib.parse.unquote(path.split("?")[0]).lstrip("/")))
        if not local.startswith(ROOT + os.sep) or not os.path.isfile(local):
            return None
        with open(local, "rb") as f:
            return f.read()

    def not_found(self):
        self.note(404)
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_head_ok(self, body):
        self.note(200)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()

    def do_GET(self):
        path = self.path
        if path == "/loop":
            return self.redirect("/loop")
        if path == "/away/ftp":
            return self.redirect("ftp://127.0.0.1/x")
        if path == "/away/file":
            return self.redirect("file:///etc/passwd")
        if path.startswith("/gone/"):
            self.note(410)
            self.send_response(410)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/moved/"):
            return self.redirect(path[len("/moved"):])
        for mode in ("slow", "cut"):
            if path.startswith("/%s/" % mode):
                body = self.body_of(path[len(mode) + 1:])
                if body is None:
                    return self.not_found()
                self.send_head_ok(body)
                if mode == "cut":
                    self.wfile.write(body[: len(body) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                time.sleep(0.5)
                step = max(1, (len(body) + 9) // 10)
                for i in range(0, len(body), step):
                    self.wfile.write(body[i:i + step])
                    self.wfile.flush()
                    time.sleep(0.2)
                return
        body = self.body_of(path)
        if body is None:
            return self.not_found()
        self.send_head_ok(body)
        self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("READY %d" % server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    stop_later(server, LIFETIME)
    server.serve_forever()


if __name__ == "__main__":
    main()
