// The exception of the TLS layer: a code of the fixed TLS error table
// (0 to 23) whose text starts the message, optionally followed by a detail.
#pragma once

#include "tqcore/base/plat/Exception.h"

namespace ssl {

class SslException : public plat::Exception {
public:
  // The codes raised in this system.
  enum Code {
    InvalidCertificate = 0,
    NotYetValid = 1,
    Expired = 2,
    UnknownIssuer = 3,
    SelfSignedNotTrusted = 4,
    Revoked = 5,
    BadUsage = 6,
    WeakSignature = 7,
    ConnectionClosed = 8,
    HostMismatch = 9,
    NoCrlEndpoint = 10,
    StreamTruncated = 16,
    InvalidKey = 17,
  };

  // message = the table text of code, then ": " and detail when a detail is
  // given and the text is not empty (cut on a UTF-8 boundary at 255 bytes).
  // SslException(0, "key not substring") reads
  // "X.509 Error: Invalid certificate: key not substring".
  explicit SslException(int code, const char* detail = nullptr);

  int code() const { return code_; }

  // The table text of code, null outside 0-23.
  static const char* message(int code);

  // Code 17 with the type name "BadPassword": a key that needs another password.
  static SslException badPassword(const char* detail);

private:
  int code_;
};

}  // namespace ssl
