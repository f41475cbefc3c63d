// What reaches the wizard's "SetupComms" listener in a "uri" message body
// (a 32-bit length and the URI, at most 8192 bytes), and the URI text the
// "-uri" entry checks before it connects: the first byte picks which. No
// crash; an accepted body is never longer than the limit and is valid
// UTF-8; a URI the entry accepts has the application's scheme.
// fuzz-link: tqSetup
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/tqSetup/SetupComms.h"
#include "libs/tqSetup/SetupShared.h"
#include "libs/tqSetup/UriHandler.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/MemInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool body = data[0] & 1;
  data++;
  size--;
  if (body) {
    rdr::MemInStream in(data, int(size));
    plat::String uri;
    try {
      if (tqSetup::readUriBody(in, uri)) {
        FUZZ_CHECK(strlen(uri.str()) <= tqSetup::MaxUriLength);
        FUZZ_CHECK(plat::isValidUtf8(uri.str()));
      }
    } catch (const plat::Exception&) {
    }
    return 0;
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  try {
    tqSetup::checkHandoffUri(text.c_str());
    FUZZ_CHECK(strncasecmp(text.c_str(), tqSetup::UrlScheme, strlen(tqSetup::UrlScheme)) == 0);
  } catch (const plat::Exception&) {
  }
  return 0;
}
