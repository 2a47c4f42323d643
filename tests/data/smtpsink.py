#!/usr/bin/python3
"""A mail sink for the tests: an SMTP server on 127.0.0.1 with STARTTLS (or
SMTPS) and a login, writing every message it takes into a folder.

    smtpsink.py PORT CERT KEY OUTDIR starttls|smtps|plain USER PASSWORD

Prints "READY" once it listens; ends when its standard input closes.
"""
import ssl
import sys
import pathlib
import itertools

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    port, cert, key, outdir, mode, user, password = sys.argv[1:8]
    out = pathlib.Path(outdir)
    out.mkdir(parents=True, exist_ok=True)
    counter = itertools.count(len(list(out.glob("*.eml"))) + 1)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            n = next(counter)
            (out / f"{n:04d}.eml").write_bytes(envelope.original_content or envelope.content)
            (out / f"{n:04d}.rcpt").write_text("\n".join(envelope.rcpt_tos))
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    kwargs = dict(hostname="127.0.0.1", port=int(port), authenticator=authenticator,
                  auth_require_tls=mode != "plain")
    if mode == "smtps":
        controller = Controller(Handler(), ssl_context=context, **kwargs)
    elif mode == "starttls":
        controller = Controller(Handler(), tls_context=context, require_starttls=True, **kwargs)
    else:
        controller = Controller(Handler(), **kwargs)
    controller.start()
    print("READY", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
