#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1, gzip-compressed where the
browser takes it (./play web). Python's own http.server sends every file as
it is, three times the bytes on a slow network.

    tools/web_serve.py PORT FOLDER
"""
import functools
import gzip
import http.server
import io
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
        '.webmanifest': 'application/manifest+json', '.html': 'text/html; charset=utf-8',
    }
    compressed = {}  # path -> (mtime, gzip bytes)

    def end_headers(self):
        # Always asked again (a new build shows at once); the service worker
        # keeps the copy for offline visits.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split('?')[0].endswith('/'):
                return super().send_head()  # its redirect to the folder's own address
            path = os.path.join(path, 'index.html')
        if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path):
            return super().send_head()
        mtime = os.stat(path).st_mtime_ns
        kept = self.compressed.get(path)
        if kept is None or kept[0] != mtime:
            with open(path, 'rb') as f:
                kept = (mtime, gzip.compress(f.read(), 9))
            self.compressed[path] = kept
        body = kept[1]
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
