#!/usr/bin/env python3
"""Serves the browser build of the game over HTTP.

Listens on 127.0.0.1 unless --bind names another address (0.0.0.0 for every interface, so
that a phone on the same network can reach it). The page is at / (smithereens.html).
"""
import argparse
import functools
import http.server
import pathlib
import sys

PAGE = "smithereens.html"
DEFAULT_DIR = pathlib.Path(__file__).resolve().parent.parent / "build/web/game/app"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def do_GET(self):
        if self.path == "/" or self.path.startswith("/?"):
            self.path = "/" + PAGE + self.path[1:]
        super().do_GET()

    def end_headers(self):
        # A rebuilt game is picked up by the next load, not an old copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def make_server(directory, host="127.0.0.1", port=0):
    """A server of `directory` on host:port (0: any free port); not yet serving."""
    handler = functools.partial(Handler, directory=str(directory))
    return http.server.ThreadingHTTPServer((host, port), handler)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bind", default="127.0.0.1",
                        help="address to listen on (default 127.0.0.1, this machine only)")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--dir", type=pathlib.Path, default=DEFAULT_DIR)
    args = parser.parse_args()
    if not (args.dir / PAGE).is_file():
        sys.exit(f"serve.py: no {PAGE} in {args.dir}: build it with web/build")
    server = make_server(args.dir, args.bind, args.port)
    host, port = server.server_address[:2]
    if host == "0.0.0.0":
        print(f"Serving the game on every interface, port {port}: open "
              f"http://<this machine's address>:{port}/ (here: http://127.0.0.1:{port}/)")
    else:
        print(f"Serving the game at http://{host}:{port}/")
    print("Ctrl-C stops it.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
