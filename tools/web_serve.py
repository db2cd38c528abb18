#!/usr/bin/env python3
"""Serves the browser page's folder as a static host should: each file's precompressed copy (.br,
else .gz, written beside it by scripts/build-web) when the browser accepts that encoding, with its
Content-Encoding; the WebAssembly as application/wasm; every response revalidated (no-cache) so a
new build is seen at once, and answered "not modified" when it did not change.

Usage: web_serve.py DIR [--port N] [--bind ADDRESS] [--lan] [--quiet]
  --port 0 picks a free port; the first line printed names the address ("... port N ...").
  --lan serves on this machine's network address and prints it with a QR code for a phone."""
import argparse
import email.utils
import errno
import http.server
import os
import socket
import subprocess
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# The encodings a copy may have, in order of preference.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    quiet = False
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def resolve(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if any(p == ".." or p.startswith(".") for p in parts):
            return None
        full = os.path.join(self.root, *parts)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def serve(self, body):
        full = self.resolve()
        if full is None:
            self.send_error(404, "not found")
            return
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        chosen, encoding = full, None
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(full + suffix):
                chosen, encoding = full + suffix, name
                break
        stat = os.stat(chosen)
        tag = '"%x-%x%s"' % (int(stat.st_mtime_ns), stat.st_size, "-" + encoding if encoding else "")
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        headers = {
            "Content-Type": TYPES.get(os.path.splitext(full)[1].lower(), "application/octet-stream"),
            "Cache-Control": "no-cache",
            "ETag": tag,
            "Last-Modified": modified,
            "Vary": "Accept-Encoding",
        }
        if encoding:
            headers["Content-Encoding"] = encoding
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            for k, v in headers.items():
                if k not in ("Content-Type", "Content-Encoding"):
                    self.send_header(k, v)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(chosen, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def lan_address():
    """This machine's address on its network (the one a route to the outside would use)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.connect(("192.0.2.1", 9))  # no packet is sent: only the route is looked up
        return s.getsockname()[0]
    except OSError:
        return None
    finally:
        s.close()


def main():
    ap = argparse.ArgumentParser(description="Serves the browser page with its precompressed files.")
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--lan", action="store_true")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    if not 0 <= a.port <= 65535:
        print("serve-web: the port must be a number from 0 to 65535", file=sys.stderr)
        return 2
    Handler.root = os.path.abspath(a.dir)
    Handler.quiet = a.quiet
    host = a.bind
    shown = host
    if a.lan:
        shown = lan_address()
        if not shown:
            print("serve-web: this machine has no network address to serve on", file=sys.stderr)
            return 1
        host = "0.0.0.0"
    try:
        server = http.server.ThreadingHTTPServer((host, a.port), Handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"serve-web: port {a.port} is in use (is the game already served?); "
                  f"give another: ./play --web {a.port + 1 if a.port else 8081}", file=sys.stderr)
        else:
            print(f"serve-web: cannot serve on {host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    port = server.server_address[1]
    url = f"http://{shown}:{port}/"
    print(f"Zintor in the browser: {url}  (port {port}; Ctrl+C stops the server)", flush=True)
    if a.lan:
        print("Open it on a phone on the same network (scan the code):", flush=True)
        try:
            subprocess.run(["qrencode", "-t", "ANSIUTF8", "-m", "2", url], check=True)
        except (OSError, subprocess.CalledProcessError):
            print("serve-web: no QR code (qrencode is missing: scripts/web-deps installs it)", file=sys.stderr)
        sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
