"""What the test HTTPS servers share: a threading HTTP server whose TLS
handshake runs in each request's own thread, and the server's TLS context."""
import http.server
import os
import socketserver
import ssl
import sys


class TlsHttpServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # Set before serving: the TLS context, and the name and verbosity of the
    # handshake failure messages.
    context = None
    name = "tls_http_server"
    verbose = False

    def finish_request(self, request, client_address):
        # The handshake runs in the request's own thread, so that a client
        # that never completes it blocks nobody else.
        try:
            conn = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError) as e:
            if self.verbose:
                sys.stderr.write("%s: handshake failed: %s\n" % (self.name, e))
            return
        try:
            self.RequestHandlerClass(conn, client_address, self)
        except (OSError, ssl.SSLError, ValueError):
            pass

    def handle_error(self, request, client_address):
        pass


def server_context(cert, key, chain=None, chain_path=None):
    """TLS 1.2 or later with cert and key; with chain, its intermediates are
    sent after the certificate (the two are joined into chain_path)."""
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    certfile = cert
    if chain:
        certfile = chain_path
        with open(certfile + ".tmp", "w") as out:
            for part in (cert, chain):
                with open(part) as f:
                    out.write(f.read())
        os.replace(certfile + ".tmp", certfile)
    ctx.load_cert_chain(certfile, key)
    return ctx
