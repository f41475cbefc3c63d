// The exception of a failed mbedTLS call: the caller's text followed by
// mbedTLS's own description of the error code. Every part of the crypto
// and TLS layers throws it when mbedTLS reports a failure.
#pragma once

#include "tqcore/base/plat/Exception.h"

namespace crypto {

class MbedTlsException : public plat::Exception {
public:
  // message, then (when code is not 0) ": " (only after a non-empty
  // message) and mbedTLS's text for code; type name "MbedTls".
  // MbedTlsException("RSA verify error", -0x4380) reads
  // "RSA verify error: RSA - The PKCS#1 verification failed".
  MbedTlsException(const char* message, int code);
  // The int only selects this overload: a printf-style message, code 0.
  MbedTlsException(int, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  // The mbedTLS error code (negative), or 0 when the failure has none.
  int code() const { return code_; }

private:
  int code_;
};

}  // namespace crypto
