"""Answers with the request it got, but for the paths that act out something else. Argument: a server file for TLS."""
import gzip
import sys
import time
import zlib

from loopback import Service, serve

BODIES = {"gzip": gzip.compress(b"packed"), "deflate": zlib.compress(b"packed"), "br": b"\x8b\x02\x80packed\x03"}


class Echo(Service):
    def do_GET(self):
        body = self.read_body()
        action, _, argument = self.path[1:].partition("?")
        if action == "redirect":
            self.reply(b"", 302, {"Location": argument, "Set-Cookie": "visit=1"})
        elif action == "packed":
            self.reply(BODIES[argument], headers={"Content-Encoding": argument})
        elif action == "silent":
            time.sleep(60)
        else:
            self.reply(f"{self.requestline}\n{self.headers}".encode() + body, 500 if action == "broken" else 200)

    do_POST = do_GET


serve(Echo, *sys.argv[1:])
