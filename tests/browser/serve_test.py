"""web/serve.py: which of the build's NAME.br / NAME.gz it sends for each Accept-Encoding,
the same bytes whatever it sends, a stale compressed copy never sent, the headers the
page needs on every answer."""
import gzip
import http.client
import os
import re
import subprocess
import sys
import tempfile
import time

SERVE = os.path.join(os.environ["TOLA_SOURCE_DIR"], "web", "serve.py")
failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


with tempfile.TemporaryDirectory(prefix="tola-serve-") as folder:
    original = b"console.log('TOLA');\n" * 200
    for name in ("a.js", "index.html", "old.js"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(original)
    # the page's build writes these; brotli is not in Python's library, so a marked stand-in
    # (never decoded: only which file is sent matters)
    for name in ("a.js", "index.html"):
        with open(os.path.join(folder, name + ".gz"), "wb") as f:
            f.write(gzip.compress(original))
        with open(os.path.join(folder, name + ".br"), "wb") as f:
            f.write(b"BROTLI:" + name.encode())
    with open(os.path.join(folder, "old.js.gz"), "wb") as f:
        f.write(gzip.compress(b"an earlier build\n"))
    then = time.time() - 3600
    os.utime(os.path.join(folder, "old.js.gz"), (then, then))  # older than old.js

    server = subprocess.Popen([sys.executable, SERVE, folder, "--port", "0"], stdout=subprocess.PIPE, text=True)
    try:
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))

        def get(path, headers, method="GET"):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request(method, path, headers=headers)
            r = c.getresponse()
            body = r.read()
            c.close()
            return r, body

        cases = [  # Accept-Encoding, the coding sent
            ("gzip, deflate, br", "br"), ("gzip", "gzip"), ("br;q=0, gzip", "gzip"),
            ("br;q=0, gzip;q=0", None), ("*", "br"), ("*, br;q=0", "gzip"), (None, None),
            ("identity", None), ("GZIP;q=0.5", "gzip"), ("br;q=bad, gzip", "gzip"),
        ]
        for accept, coding in cases:
            r, body = get("/a.js", {"Accept-Encoding": accept} if accept else {})
            sent = r.getheader("Content-Encoding")
            expect(sent == coding, f"{accept!r}: sent {sent}, wanted {coding}")
            expect(r.getheader("Vary") == "Accept-Encoding", f"{accept!r}: Vary {r.getheader('Vary')}")
            expect(r.getheader("Content-Type") == "text/javascript", f"{accept!r}: type {r.getheader('Content-Type')}")
            expect(int(r.getheader("Content-Length")) == len(body), f"{accept!r}: length")
            if sent == "gzip":
                expect(gzip.decompress(body) == original, f"{accept!r}: not the file")
            elif sent is None:
                expect(body == original, f"{accept!r}: not the file")
            else:
                expect(body == b"BROTLI:a.js", f"{accept!r}: not a.js.br")
            for h in ("Cross-Origin-Opener-Policy", "Cross-Origin-Embedder-Policy"):
                expect(r.getheader(h) is not None, f"{accept!r}: no {h}")

        r, body = get("/", {"Accept-Encoding": "br"})
        expect(r.getheader("Content-Encoding") == "br" and body == b"BROTLI:index.html", "/ is not index.html.br")
        r, body = get("/old.js", {"Accept-Encoding": "gzip"})
        expect(r.getheader("Content-Encoding") is None and body == original, "a stale old.js.gz was sent")
        r, body = get("/a.js", {"Accept-Encoding": "gzip"}, "HEAD")
        expect(r.getheader("Content-Encoding") == "gzip" and body == b"", "HEAD")
        r, _ = get("/a.js", {"Accept-Encoding": "br"})
        r, body = get("/a.js", {"Accept-Encoding": "br", "If-Modified-Since": r.getheader("Last-Modified")})
        expect(r.status == 304 and body == b"", f"revalidation: {r.status}")
        r, _ = get("/missing.js", {"Accept-Encoding": "br"})
        expect(r.status == 404, f"missing: {r.status}")
    finally:
        server.terminate()
        server.wait()

print(f"{len(failures)} failures" if failures else "web/serve.py sends what each browser takes")
sys.exit(1 if failures else 0)
