"""Stands in for the smart-coding service and the open platform's token endpoint.

Arguments: a folder and, for TLS, a server file. Each request is written to the folder's file "request". While the
folder has a file "reply", that is the answer to everything, under status 500; an empty one is never sent.

Other files of the folder make faults, while they are there:
- "redirect": an address to which every request is sent on, under its own path, with a 307 that also carries the
  answer;
- "trickle": the seconds to wait before each byte of a reply;
- "codes": a JSON object of goods names and the codes proposed for them, over the usual ones;
- "unasked": a JSON array of entries that every search reply adds to its "data".
"""
import base64
import gzip
import json
import sys
import threading
from pathlib import Path

from loopback import Service, serve

FOLDER = Path(sys.argv[1])
LOGIN = "Basic " + base64.b64encode("会计室的账号:secret-1".encode()).decode()
CODES = {"大米": ["1010101010000000000", "1030101000000000000"], "柴油": ["1070101010100000000"]}


class CodeServices(Service):
    quota = 100
    tokens = 0

    def do_POST(self):
        body = self.read_body()
        (FOLDER / "request").write_bytes(f"{self.command} {self.path}\n{self.headers}".encode() + body)
        answer, status, headers = self.answer(body)
        if (FOLDER / "redirect").exists():
            # With the answer that the service would give, which must not count as one.
            status, headers = 307, {**headers, "Location": (FOLDER / "redirect").read_text() + self.path}
        self.reply(answer, status, headers)

    def answer(self, body):
        """The body, status and headers of the answer."""
        if (FOLDER / "reply").exists():
            return (FOLDER / "reply").read_bytes() or threading.Event().wait(), 500, {}
        if self.path == "/accessToken":
            CodeServices.tokens += 1
            token = {"access_token": f"token-{self.tokens}", "expires_in": 3600, "scope": ["发票", {"a": None}]}
            return gzip.compress(json.dumps(token).encode()), 200, {"Content-Encoding": "gzip"}
        if self.headers["Authorization"] != LOGIN:
            return b"Unauthorized Access", 401, {}
        if (self.command, self.path) == ("GET", "/api2/smart_spbm_amount/"):
            return {"code": "0000", "data": {"smart_spbm_amount": self.quota}}, 200, {}
        if (self.command, self.path) == ("POST", "/api2/smart_spbm_search/"):
            codes = {**CODES, **fault("codes", {})}
            data = [[name, codes.get(name, [])] for name in json.loads(body)]
            CodeServices.quota -= len(data)
            return {"code": "0000", "smart_spbm_amount": self.quota, "data": data + fault("unasked", [])}, 200, {}
        return b"Not Found", 404, {}

    do_GET = do_POST

    def reply(self, body, status=200, headers=None):
        super().reply(body, status, headers, pause=fault("trickle", 0))


def fault(name, otherwise):
    """The value of a fault file, read as JSON."""
    path = FOLDER / name
    return json.loads(path.read_bytes()) if path.exists() else otherwise


serve(CodeServices, *sys.argv[2:])
