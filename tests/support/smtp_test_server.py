#!/usr/bin/python3
"""SMTP server for the tests, on a loopback port chosen by the system.

Modes: "tls" speaks TLS from the first byte (implicit TLS) and requires a login;
"plain" is the same server without TLS (a submission port that expects
STARTTLS later); "silent" accepts connections and never says a word.

Prints "PORT <n>" on stdout once listening. Every accepted message is stored in
--outdir as <n>.eml (as received) and <n>.json (envelope, login and the message
read back by Python's MIME parser). Recipients starting with --refuse-prefix are
refused with 550; at a recipient starting with --close-prefix the server drops
the connection without a reply. --delay-ms holds each message's final reply
that long (a slow server). The password is read from the environment variable
VT_SMTP_PASSWORD and never printed. Exits when its parent process goes away.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hashlib
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def describe(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.compat32)
    headers = {}
    for name in ("From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                 "Disposition-Notification-To", "Return-Receipt-To"):
        headers[name] = msg.get(name)
    parts = []
    if msg.is_multipart():
        for part in msg.get_payload():
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "content_type": part.get_content_type(),
                "charset": part.get_param("charset"),
                "transfer_encoding": part.get("Content-Transfer-Encoding"),
                "content_id": part.get("Content-ID"),
                "disposition": part.get_content_disposition(),
                "filename": part.get_filename(),
                "text": payload.decode("latin-1"),
                "base64": base64.b64encode(payload).decode("ascii"),
                "sha256": hashlib.sha256(payload).hexdigest(),
            })
    return {
        "content_type": msg.get_content_type(),
        "is_multipart": msg.is_multipart(),
        "preamble_empty": not (msg.preamble or "").strip(),
        "headers": headers,
        "parts": parts,
        "defects": [type(d).__name__ for d in msg.defects],
    }


class Handler:
    def __init__(self, outdir, refuse_prefix, close_prefix="", delay_ms=0):
        self.outdir = outdir
        self.refuse_prefix = refuse_prefix
        self.close_prefix = close_prefix
        self.delay_ms = delay_ms
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_prefix and address.startswith(self.refuse_prefix):
            return "550 5.1.1 Recipient refused"
        if self.close_prefix and address.startswith(self.close_prefix):
            server.transport.abort()
            return "421 closing"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.delay_ms:
            await asyncio.sleep(self.delay_ms / 1000.0)
        self.count += 1
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.outdir, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "login": getattr(session, "vt_login", None),
            "message": describe(raw),
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 Message accepted"


class Silent(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=("tls", "plain", "silent"), default="tls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--outdir", required=True)
    parser.add_argument("--refuse-prefix", default="")
    parser.add_argument("--close-prefix", default="")
    parser.add_argument("--delay-ms", type=int, default=0)
    args = parser.parse_args()
    password = os.environ.get("VT_SMTP_PASSWORD", "")
    logging.basicConfig(level=logging.ERROR)
    # Login without STARTTLS is intended: in "tls" mode the session is encrypted from the start.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == password.encode())
        if ok:
            session.vt_login = args.user
        return AuthResult(success=ok, handled=False)

    handler = Handler(args.outdir, args.refuse_prefix, args.close_prefix, args.delay_ms)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    if args.mode == "silent":
        factory = Silent
        context = None
    else:
        context = None
        if args.mode == "tls":
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)

        def factory():
            # The whole session is encrypted in "tls" mode, so the login needs no STARTTLS.
            return SMTP(handler, hostname="localhost", authenticator=authenticate,
                        auth_required=True, auth_require_tls=False)
    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=0, ssl=context))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()

    parent = os.getppid()

    async def watch_parent():
        while os.getppid() == parent:
            await asyncio.sleep(0.5)
        loop.stop()

    loop.create_task(watch_parent())
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
