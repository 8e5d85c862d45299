"""A mail provider on loopback: mail_server.py SERVER_PEM RECORD_FILE QUIRK.

The program mails only through ports 25, 465 and 587, which a test cannot claim. So this listens on a free port as a
SOCKS proxy, and answers as the SMTP server of whatever port is asked for. Logins and mails are recorded as JSON lines.
"""
import asyncio
import email
import email.policy
import json
import logging
import os
import socket
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult
from loopback import tls_context

pem, record_file, quirk = sys.argv[1:]
logging.disable()
tls = tls_context(pem)
held = []
mails = [0]
plan_lock = threading.Lock()


def planned_step():
    """With the quirk "planned", each connection takes the first line of RECORD_FILE.plan as its own quirk, with the
    seconds of a stall after it, and leaves the rest; without a line, it is served well."""
    with plan_lock:
        try:
            with open(record_file + ".plan") as file:
                lines = file.read().splitlines()
        except FileNotFoundError:
            lines = []
        with open(record_file + ".plan", "w") as file:
            file.write("\n".join(lines[1:]))
    step, _, seconds = (lines[0] if lines else "").partition(" ")
    return step, float(seconds or 0)


def record(**event):
    with open(record_file, "a") as file:
        print(json.dumps(event), file=file)


def authenticate(server, session, envelope, mechanism, login):
    record(login=f"{login.login.decode()}:{login.password.decode()}")
    refused = server.event_handler.quirk == "refuses-login"
    return AuthResult(success=login.password == b"smtp-secret" and not refused, handled=False)


class Mailbox:
    def __init__(self, port, quirk=quirk, seconds=0):
        self.port = port
        self.quirk = quirk
        self.seconds = seconds

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        return [line for line in responses if self.quirk != "no-login" or "AUTH" not in line]

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.quirk == "silent-at-rcpt":
            await asyncio.sleep(60)
        if self.quirk == "stalls-at-rcpt":
            await asyncio.sleep(self.seconds)
        if self.quirk == "refuses-rcpt":
            return "550 No such user"
        if self.quirk == "garbled-refusal":
            server.transport.write(b"550x No such user\r\n")
            server.transport.close()
            return "250 Never heard"
        if address.startswith("nobody@"):
            return "550 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # Each mail that the server has whole is numbered, and its verdict recorded apart: "taken", "refused", or
        # none where the connection broke off first.
        mails[0] += 1
        session.number = mails[0]
        verdict = await self.weigh(server, session, envelope)
        if not server.transport.is_closing() and verdict[:4] in ("250 ", "550-", "554 ", "550 "):
            record(mail=session.number, verdict="taken" if verdict.startswith("250 ") else "refused")
        return verdict

    async def weigh(self, server, session, envelope):
        if self.quirk == "refuses-data":
            return "554 Spam"
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        body, *attachments = message.iter_parts()
        session.mailed = [part.get_filename() for part in attachments]
        record(number=session.number, port=self.port, sender=envelope.mail_from, to=",".join(envelope.rcpt_tos),
               subject=message["Subject"], body=body.get_content(), names=session.mailed,
               files=[part.get_content().hex() for part in attachments], raw=envelope.content.decode("ascii"))
        if self.quirk == "drops-at-data":
            server.transport.abort()
            return "250 Never heard"
        if self.quirk == "mixed-verdict":
            return "550-No\r\n250 OK"
        if self.quirk == "garbled-verdict":
            return "250x Thank you"
        if self.quirk == "slow-verdict":
            await asyncio.sleep(1.5)
        if self.quirk == "weighs":
            await asyncio.sleep(30)
        if self.quirk == "stalls-at-data":
            await asyncio.sleep(self.seconds)
        if self.quirk.startswith("holds-first") and not held:
            held.append(session)
            for _ in range(6000):
                if os.path.exists(record_file + ".release"):
                    break
                await asyncio.sleep(0.01)
        if self.quirk == "holds-first-refuses":
            return "554 Spam"
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        # Whoever says goodbye has had the verdict on the mail of this connection.
        record(goodbye=getattr(session, "mailed", []))
        if self.quirk == "drops-at-quit":
            server.transport.abort()
        if self.quirk == "slow-quit":
            await asyncio.sleep(0.25)
        if self.quirk == "silent-at-quit":
            await asyncio.sleep(60)
        return "221 Bye"


def requested_port(client):
    """Takes the client through the SOCKS 5 handshake."""
    def read(size):
        return client.recv(size, socket.MSG_WAITALL)

    read(read(2)[1])
    client.sendall(b"\5\0")
    read(4 if read(4)[3] == 1 else read(1)[0])
    port = int.from_bytes(read(2), "big")
    client.sendall(b"\5\0\0\1" + bytes(6))
    return port


def serve(listener, loop):
    silent_clients = []
    while True:
        client, _ = listener.accept()
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            port = requested_port(client)
        except (OSError, IndexError):
            # The client went away during the handshake, killed perhaps: the next one is still served.
            client.close()
            continue
        step, seconds = planned_step() if quirk == "planned" else (quirk, 0)
        if step == "silent":
            silent_clients.append(client)
        elif step in ("refuses-greeting", "hangs-up"):
            client.sendall(b"554 Go away\r\n" if step == "refuses-greeting" else b"")
            client.close()
        else:
            # A login is offered without TLS too, so that a client which would send one in the clear is caught.
            def smtp(port=port, step=step, seconds=seconds):
                return SMTP(Mailbox(port, step, seconds), hostname="mail.test", authenticator=authenticate,
                            auth_require_tls=False, tls_context=None if port == 465 or quirk == "no-starttls" else tls, loop=loop)
            asyncio.run_coroutine_threadsafe(
                loop.connect_accepted_socket(smtp, client, ssl=tls if port == 465 else None), loop)


def main():
    listener = socket.create_server(("127.0.0.1", 0))
    loop = asyncio.new_event_loop()
    threading.Thread(target=loop.run_forever, daemon=True).start()
    threading.Thread(target=serve, args=(listener, loop), daemon=True).start()
    print(listener.getsockname()[1], flush=True)
    sys.stdin.read()


main()
