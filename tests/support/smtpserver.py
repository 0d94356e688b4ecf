"""A real SMTP server on loopback for the mail tests (Debian's python3-aiosmtpd).

Prints "PORT <n>" once it accepts connections, then serves until its standard input closes.
Every message received is written to OUT/msg-<n>.json as the standard library's mail parser
reads it: envelope, decoded headers, the decoded text body, attachments, the raw text, and
whether the session used TLS and which login it gave.

  smtpserver.py OUT [--auth USER:PASSWORD] [--tls CERT KEY] [--reject-rcpt TEXT]
"""

import argparse
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Handler:
    def __init__(self, out, reject):
        self.out = out
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject and self.reject in address:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "headers": {k: str(v) for k, v in msg.items()},
            "body": body.get_content() if body is not None else None,
            "attachments": [
                {
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "content": base64.b64encode(part.get_content()).decode("ascii")
                    if isinstance(part.get_content(), bytes)
                    else base64.b64encode(part.get_content().encode("utf-8")).decode("ascii"),
                }
                for part in msg.iter_attachments()
            ],
            "raw": raw.decode("utf-8", "replace"),
            "tls": session.ssl is not None,
            "login": session.auth_data if session.authenticated else None,
        }
        self.count += 1
        path = os.path.join(self.out, "msg-%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".part", path)
        return "250 Message accepted"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--auth")
    p.add_argument("--tls", nargs=2)
    p.add_argument("--reject-rcpt")
    a = p.parse_args()
    warnings.simplefilter("ignore")

    kwargs = {}
    if a.auth:
        user, password = a.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, handled=False, auth_data=auth_data.login.decode() if ok else None)

        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(a.tls))
    if a.tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.tls[0], a.tls[1])
        kwargs.update(tls_context=ctx, require_starttls=True)

    for attempt in range(20):
        port = free_port()
        controller = Controller(Handler(a.out, a.reject_rcpt), hostname="127.0.0.1", port=port, **kwargs)
        try:
            controller.start()
            break
        except Exception:
            if attempt == 19:
                raise
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
