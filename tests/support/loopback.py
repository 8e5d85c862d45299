"""The frame of the tests' stand-in web services."""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Service(BaseHTTPRequestHandler):
    """A stand-in derives from this and writes do_GET or do_POST."""

    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0)))

    def reply(self, body, status=200, headers=None, pause=0):
        """Sends bytes as they are, and anything else as JSON. With a pause, the body goes one byte at a time, each
        after that many seconds."""
        if not isinstance(body, bytes):
            body = json.dumps(body).encode()
        self.send_response(status)
        for name, value in {"Content-Length": len(body), **(headers or {})}.items():
            self.send_header(name, value)
        self.end_headers()
        if not pause:
            self.wfile.write(body)
            return
        for byte in body:
            time.sleep(pause)
            self.wfile.write(bytes([byte]))
            self.wfile.flush()

    def log_message(self, *_):
        pass


def tls_context(pem):
    """For the server file of a TestAuthority."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem)
    return context


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that the tests kill on purpose hangs up in the middle of a request.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(service, pem=None):
    """Serves on a free port, over TLS if given a server file, until the standard input ends."""
    server = Server(("127.0.0.1", 0), service)
    if pem:
        server.socket = tls_context(pem).wrap_socket(server.socket, server_side=True)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
