#!/usr/bin/env python3
"""Serves the page's folder with the cross-origin isolation headers that its shared
memory (the worker's key wait) needs, and sends the build's NAME.br or NAME.gz for
NAME to a browser that takes it.  web/serve.py [FOLDER] [--port N] [--bind ADDRESS]
(any static server does as well: the page's service worker then gives the isolation)."""
import argparse
import email.utils
import functools
import http.server
import os
import urllib.parse

# The compressed files the build writes beside the page's files, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header accepts (those with q > 0)."""
    accepted = set()
    refused = set()
    for item in (header or "").split(","):
        parts = [p.strip() for p in item.split(";")]
        coding = parts[0].lower()
        if not coding:
            continue
        q = 1.0
        for p in parts[1:]:
            if p.lower().startswith("q="):
                try:
                    q = float(p[2:])
                except ValueError:
                    q = 0.0
        (accepted if q > 0 else refused).add(coding)
    if "*" in accepted:
        accepted |= {c for c, _ in ENCODINGS if c not in refused}
    return accepted


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def compressed_variant(self, path):
        """(coding, file) of a compressed copy of path the client takes, or None. A copy
        older than its file is left alone: it would be of an earlier build."""
        if not os.path.isfile(path):
            return None
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            variant = path + suffix
            if coding in accepted and os.path.isfile(variant) \
                    and os.stat(variant).st_mtime >= os.stat(path).st_mtime:
                return coding, variant
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and urllib.parse.urlsplit(self.path).path.endswith("/"):
            path = os.path.join(path, "index.html")
        found = self.compressed_variant(path)
        if found is None:
            return super().send_head()
        coding, variant = found
        original = os.stat(path)
        if "If-Modified-Since" in self.headers and "If-None-Match" not in self.headers:
            try:
                since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"])
                if int(original.st_mtime) <= since.timestamp():
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        f = open(variant, "rb")
        try:
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", coding)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Last-Modified", self.date_time_string(int(original.st_mtime)))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def log_message(self, *args):
        pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", nargs="?", default=os.path.join(here, "..", "build-web", "page"))
    parser.add_argument("--port", type=int, default=8027)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    handler = functools.partial(PageHandler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        print(f"TOLA: http://{args.bind}:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
