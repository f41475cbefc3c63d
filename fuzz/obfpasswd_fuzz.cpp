// Obfuscated password blobs, bare and in their stream form: no crash, only
// the documented length errors, and a recovered password obfuscated again
// reads back the same.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/ObfPasswd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  {
    rdr::MemInStream in(data, int(size));
    plat::SecureString fromStream;
    try {
      plat::readObfPasswd(fromStream, in);
    } catch (plat::Exception&) {
    }
  }
  plat::MBuf<unsigned char> blob(data, int(size), true);
  plat::SecureString password;
  try {
    plat::deobfuscatePasswd(password, blob);
  } catch (plat::Exception& e) {
    FUZZ_CHECK(strcmp(e.str(), "bad obfuscated password length") == 0);
    return 0;
  }
  FUZZ_CHECK((password.get() == nullptr) == (size == 0));
  plat::MBuf<unsigned char> again;
  plat::obfuscatePasswd(again, password.get());
  plat::SecureString back;
  plat::deobfuscatePasswd(back, again);
  FUZZ_CHECK(strcmp(back.str(), password.str()) == 0);
  return 0;
}
