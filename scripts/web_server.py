#!/usr/bin/env python3
"""Serves the browser version's folder (build-web/site) on 127.0.0.1 with the two headers that
make the page cross-origin isolated (shared memory for the tracing threads and the music):
    Cross-Origin-Opener-Policy: same-origin
    Cross-Origin-Embedder-Policy: require-corp
A page opened with report=1 POSTs what happens to /report; the server keeps those events for
the browser checks (scripts/web_checks.py) and otherwise ignores them."""

import argparse
import functools
import http.server
import json
import threading

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def __init__(self, *args, isolate=True, **kwargs):
        self.isolate = isolate
        super().__init__(*args, **kwargs)

    def end_headers(self):
        if self.isolate:
            for name, value in ISOLATION_HEADERS.items():
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def send_error(self, code, message=None, explain=None):
        self.server.errors.append((code, self.path))
        super().send_error(code, message, explain)

    def do_POST(self):
        if self.path.split("?")[0] != "/report":
            self.send_error(404)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        try:
            event = json.loads(body)
        except ValueError:
            self.send_error(400)
            return
        self.server.events.add(event)
        self.send_response(204)
        self.end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class Events:
    """The events pages reported, in arrival order; wait() blocks until one matches."""

    def __init__(self):
        self._events = []
        self._changed = threading.Condition()

    def add(self, event):
        with self._changed:
            self._events.append(event)
            self._changed.notify_all()

    def all(self):
        with self._changed:
            return list(self._events)

    def clear(self):
        with self._changed:
            self._events.clear()

    def wait(self, predicate, timeout):
        with self._changed:
            found = self._changed.wait_for(lambda: next((e for e in self._events if predicate(e)), None), timeout)
            return found


def make_server(site, port=0, isolate=True, verbose=False):
    """An HTTP server for the folder on 127.0.0.1 (port 0: any free port), not yet serving."""
    handler = functools.partial(SiteHandler, directory=site, isolate=isolate)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.events = Events()
    server.errors = []  # (status, path) of every request answered with an error
    server.verbose = verbose
    server.daemon_threads = True
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("site", help="the folder to serve (build-web/site)")
    parser.add_argument("--port", type=int, default=8311)
    args = parser.parse_args()
    server = make_server(args.site, args.port, verbose=True)
    print(f"Serving {args.site} with cross-origin isolation at http://127.0.0.1:{server.server_port}/ "
          "(Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
