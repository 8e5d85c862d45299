"""Answers with the request it got, but for the paths that act out something else. Argument: a server file for TLS.

/redirect?TARGET answers 302, /redirect307?TARGET 307; /trickle sends a byte every 0.2 s."""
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
        if action.startswith("redirect"):
            self.reply(b"", int(action[8:] or 302), {"Location": argument, "Set-Cookie": "visit=1"})
        elif action == "trickle":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            for _ in range(100):
                self.wfile.write(b".")
                self.wfile.flush()
                time.sleep(0.2)
        elif action == "packed":
            self.reply(BODIES[argument], headers={"Content-Encoding": argument})
        elif action == "silent":
            time.sleep(60)
        else:
            self.reply(f"{self.requestline}\n{self.headers}".encode() + body, 500 if action == "broken" else 200)

    do_POST = do_GET


serve(Echo, *sys.argv[1:])
