/*
 * Builds mbedTLS exception texts: the caller's message followed by mbedTLS's description of a
 * nonzero code, or a printf-style message with code 0.
 */
#include "tqcore/base/crypto/MbedTlsException.h"

#include <cstdarg>
#include <mbedtls/error.h>

namespace crypto {

MbedTlsException::MbedTlsException(const char* message, int code)
    : plat::Exception(message), code_(code) {
  setTypeName("MbedTls");
  if (code == 0)
    return;
  // An empty message takes the description alone, without a leading ": ".
  if (msg_[0])
    appendMessage(": ");
  char description[MessageSize];
  mbedtls_strerror(code, description, sizeof(description));
  appendMessage(description);
}

MbedTlsException::MbedTlsException(int, const char* fmt, ...) : code_(0) {
  setTypeName("MbedTls");
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
}

}  // namespace crypto
