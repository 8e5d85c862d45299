"""The invoice-PDF service and the cloud query on loopback: pdf_services.py FOLDER.

Every call is recorded in FOLDER/record. A file FOLDER/CALL-NUMBER, holding a status, a line feed and a body, replaces
the good reply to that call about that invoice. With a status of 3xx the body is where to go. A status followed by a
blank and a number of seconds sends the body one byte at a time, with that pause after each.
"""
import base64
import gzip
import json
import sys
import time
from pathlib import Path
from urllib.parse import parse_qs

from loopback import Service, serve

folder = Path(sys.argv[1])


def pdf_of(number):
    return b"%PDF-1.4 \xff\x00 " + number.encode() + b"\n%%EOF\n"


class PdfServices(Service):
    def answer(self, call, number, body, good_reply, status=200, headers=None):
        with open(folder / "record", "a") as file:
            lines = [f"{name.lower()}: {value}" for name, value in self.headers.items()]
            print(json.dumps({"headers": lines, "body": body.decode()}), file=file)
        script = folder / f"{call}-{number}"
        if not script.exists():
            return self.reply(good_reply, status, headers)
        first_line, content = script.read_bytes().split(b"\n", 1)
        status, _, pause = first_line.partition(b" ")
        if pause:
            return self.trickle(content, int(status), float(pause))
        self.reply(content, int(status), {"Location": content.decode()} if status.startswith(b"3") else None)

    def trickle(self, body, status, pause):
        self.send_response(status)
        self.send_header("Content-Length", len(body))
        self.end_headers()
        for byte in body:
            self.wfile.write(bytes([byte]))
            self.wfile.flush()
            time.sleep(pause)

    def do_POST(self):
        body = self.read_body()
        if self.path == "/api/invoice_pdf/":
            number = json.loads(body)["res_data"][2]
            accepted = {"code": "000", "data": base64.encodebytes(pdf_of(number)).decode()}
            status = 403 if self.headers["Cookie"] else 200  # nothing may be carried over from an earlier invoice
            self.answer("service", number, body, accepted, status, {"Set-Cookie": "last=1; Path=/"})
        elif self.path == "/cloudapi/cterminal/api/service/queryfpbyfpxx":
            number = parse_qs(body.decode())["fphm"][0]
            found = {"rtnCode": "0", "rtnData": {"pdfurl": f"http://{self.headers['Host']}/{number}"}}
            self.answer("query", number, body, found, headers={"Set-Cookie": "visit=7; Path=/"})
        else:
            self.reply(b"", 404)

    def do_GET(self):
        number = self.path[1:]
        status = 200 if self.headers["Cookie"] == "visit=7" else 403
        self.answer("pdf", number, b"", gzip.compress(pdf_of(number) + b" from the cloud"), status,
                    {"Content-Encoding": "gzip"})


serve(PdfServices)
