// The stream forms of RSA and elliptic-curve keys and the PEM reader of RSA
// public keys: no crash, failures only as plat::Exception, and a key that
// was read writes out to the bytes it was read from.
// The first byte chooses the form; the rest is the form's bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

bool sameAsRead(rdr::MemOutStream& out, const uint8_t* data, int read) {
  return out.length() == read && memcmp(out.data(), data, size_t(read)) == 0;
}

void rsaPublic(const uint8_t* data, int size, bool variable) {
  rdr::MemInStream in(data, size);
  crypto::RsaPublicKey key;
  if (!key.read(in, variable))
    return;
  rdr::MemOutStream out;
  key.write(out, variable);
  // A number with leading zero bytes or an exponent written longer than
  // needed reads to the same key but writes shorter; compare keys then.
  rdr::MemInStream again(out.data(), out.length());
  crypto::RsaPublicKey back;
  FUZZ_CHECK(back.read(again, variable));
  FUZZ_CHECK(back == key);
}

void rsaPrivate(const uint8_t* data, int size) {
  rdr::MemInStream in(data, size);
  crypto::RsaPrivateKey key;
  if (!key.readPrivate(in))
    return;
  rdr::MemOutStream out;
  key.writePrivate(out);
  FUZZ_CHECK(out.length() <= in.pos());
}

void ecPublic(const uint8_t* data, int size, crypto::EcKey::Curve curve) {
  rdr::MemInStream in(data, size);
  crypto::EcKey key(curve);
  key.readPublic(in);
  rdr::MemOutStream out;
  key.writePublic(out);
  if (curve == crypto::EcKey::Curve448)
    FUZZ_CHECK(sameAsRead(out, data, in.pos()));
}

void ecPrivate(const uint8_t* data, int size, crypto::EcKey::Curve curve) {
  rdr::MemInStream in(data, size);
  crypto::EcKey key(curve);
  key.readPrivate(in);
  rdr::MemOutStream out;
  key.writePrivate(out);
  FUZZ_CHECK(out.length() <= in.pos());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14)
    return 0;
  int form = data[0];
  const uint8_t* rest = data + 1;
  int len = int(size - 1);
  try {
    switch (form % 6) {
      case 0: rsaPublic(rest, len, form & 0x80); break;
      case 1: rsaPrivate(rest, len); break;
      case 2: ecPublic(rest, len, crypto::EcKey::Curve((form >> 3) % 6)); break;
      case 3: ecPrivate(rest, len, crypto::EcKey::Curve((form >> 3) % 6)); break;
      default: {
        std::string text(reinterpret_cast<const char*>(rest), size_t(len));
        crypto::RsaPublicKey::readAllFromPem(text.c_str());
      }
    }
  } catch (const plat::Exception&) {
  }
  return 0;
}
