// The package-signature check over a package's bytes: the trailer is found
// from the end (end marker, signature line, certificate blocks), the chain
// verified against the committed test vendor root and the signature against
// the bytes before the trailer. No crash; a package that passes has its
// signed length inside it, and its signed bytes with a byte changed fail.
// fuzz-link: Security
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Security/PackageSignature.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::string* root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::ifstream in(TQ_SOURCE_DIR "/tests/package_signer/root.crt");
  std::ostringstream text;
  text << in.rdbuf();
  root = new std::string(text.str());
  if (root->empty()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackageSignatureResult result = PackageSignatureCheckBytes(data, size, root->c_str());
  FUZZ_CHECK(result.status == kPackageSignatureValid || !result.reason.empty());
  if (result.status != kPackageSignatureValid) return 0;
  FUZZ_CHECK(result.payloadLength >= 0 && size_t(result.payloadLength) < size);
  if (result.payloadLength > 0) {
    std::string changed(reinterpret_cast<const char*>(data), size);
    changed[0] = char(changed[0] ^ 1);
    FUZZ_CHECK(PackageSignatureCheckBytes(changed.data(), changed.size(), root->c_str()).status ==
               kPackageSignatureBadSignature);
  }
  return 0;
}
