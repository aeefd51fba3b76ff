#!/usr/bin/env python3
"""Serves one update feed on 127.0.0.1 for the end-to-end test.

Usage: feed-server.py <feed.json> <port-file>
Binds a free loopback port, writes its number to <port-file>, answers every GET with the feed.
"""
import http.server
import sys

feed = open(sys.argv[1], "rb").read()


class FeedHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(feed)))
        self.end_headers()
        self.wfile.write(feed)

    def log_message(self, fmt, *args):
        sys.stderr.write("feed-server: " + (fmt % args) + "\n")


server = http.server.HTTPServer(("127.0.0.1", 0), FeedHandler)
with open(sys.argv[2], "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
