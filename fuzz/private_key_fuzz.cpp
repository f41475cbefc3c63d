// Private keys as PEM or DER text: no crash, failures only as
// plat::Exception (SslException code 17 for bad keys), and a parsed key
// converts to the crypto layer's key or fails with a plat::Exception.
// No password is given, so that an encrypted key never runs its
// key-derivation rounds.
// fuzz-link: ssl
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14)
    return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<ssl::SslPrivateKey> key;
  try {
    key = ssl::SslPrivateKey::create(text.c_str(), nullptr);
  } catch (const ssl::SslException& e) {
    FUZZ_CHECK(e.code() == ssl::SslException::InvalidKey);
    return 0;
  }
  if (!key)
    return 0;
  try {
    key->getRsaPrivateKey();
  } catch (const plat::Exception&) {
  }
  try {
    key->getEcPrivateKey();
  } catch (const plat::Exception&) {
  }
  return 0;
}
